#include "db/row_texts.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace lumvale {

namespace {

// Fetches the next chunks on a thread of its own while the caller turns the
// current one into text, so that DuckDB's work and ours overlap instead of
// adding up. Only this thread touches the result until it is joined; the
// caller only reads chunks already handed over. Nothing may escape the thread
// (that would end the process): its ring is allocated before it starts, and
// any failure in it ends the rows as a failure.
class Prefetch {
 public:
  Prefetch(Stream& stream, std::size_t depth)
      : stream_(stream), ring_(depth), failure_{"Out of memory while fetching rows"}, thread_([this] { run(); }) {}
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;
  ~Prefetch() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  db::DbResult<db::DataChunk> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queued_ > 0 || failed_; });
    if (queued_ == 0) return unexpected(failure_);
    auto chunk = std::move(*ring_[head_]);
    ring_[head_].reset();
    head_ = (head_ + 1) % ring_.size();
    --queued_;
    changed_.notify_all();
    return chunk;
  }

 private:
  void run() noexcept {
    try {
      while (true) {
        auto chunk = stream_.next();
        const bool last = !chunk || !chunk.value();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || queued_ < ring_.size(); });
        if (stop_) return;
        ring_[(head_ + queued_) % ring_.size()].emplace(std::move(chunk));
        ++queued_;
        changed_.notify_all();
        if (last) return;
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      failed_ = true;
      changed_.notify_all();
    }
  }

  Stream& stream_;
  std::vector<std::optional<db::DbResult<db::DataChunk>>> ring_;
  const db::Error failure_;
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  bool stop_ = false;
  bool failed_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;  // last: starts once the rest is built
};

// Chunks hold 2,048 rows: fewer rows than this are not worth a thread.
constexpr std::uint64_t kPrefetchRows = 4 * 2048;

}  // namespace

std::size_t frame_bytes(const std::vector<std::string>& names) {
  std::size_t n = 64;
  for (const auto& name : names) n += name.size() + 3;
  return n;
}

db::DbResult<Unit> read_text_rows(Stream& stream, idx_t n, RowsJson& rows, std::uint64_t expected_rows,
                                  std::size_t frame_bytes, std::size_t max_bytes) {
  std::vector<std::string_view> cells;
  cells.reserve(n);
  // Sized once from the bytes per row of the first rows, a little over:
  // reserved pages that are never written cost no memory.
  bool sized = expected_rows == 0;
  const auto size_up = [&] {
    sized = true;
    const double per_row = static_cast<double>(rows.size()) / static_cast<double>(rows.count());
    const double estimate = per_row * static_cast<double>(expected_rows) * 1.2 + static_cast<double>(frame_bytes);
    const double most = static_cast<double>(max_bytes + frame_bytes);
    if (estimate > static_cast<double>(rows.size())) rows.reserve(static_cast<std::size_t>(std::min(estimate, most)));
  };
  std::optional<Prefetch> prefetch;
  if (expected_rows == 0 || expected_rows >= kPrefetchRows) {
    try {
      prefetch.emplace(stream, 4);
    } catch (const std::system_error&) {
      // No thread to be had: read on this one.
    }
  }
  while (true) {
    LUMVALE_TRY(const db::DataChunk chunk, prefetch ? prefetch->next() : stream.next());
    if (!chunk) return Unit{};
    if (!sized && rows.count() > 0) size_up();
    const ChunkView view(chunk, stream.types());
    for (idx_t row = 0; row < view.size(); ++row) {
      if (!row_as_text(view, row, n, cells)) continue;
      rows.begin_row();
      for (const auto& c : cells) rows.cell(c);
      rows.end_row();
      if (rows.size() > max_bytes) {
        return unexpected(db::Error{"Result too large: its rows exceed " + std::to_string(max_bytes) +
                                    " bytes of JSON, the most one reply may carry"});
      }
      if (!sized && rows.count() == 64) size_up();
    }
  }
}

std::optional<ColumnInfo> column_info_from_row(const ChunkView& chunk, idx_t row) {
  auto name = text_cell(chunk, 0, row);
  if (!name) return std::nullopt;
  auto type = text_cell(chunk, 1, row);
  if (!type) return std::nullopt;
  auto null = text_cell(chunk, 2, row);
  if (!null) return std::nullopt;
  return ColumnInfo{std::string(*name), std::string(*type), *null == "YES"};
}

}  // namespace lumvale
