/*
 * Runs SQL on a DuckDB connection and turns the result chunks into text, counts and numbers.
 * Stream::open prepares and starts a statement, Stream::next hands out its chunks, and a ChunkView
 * reads the cells of one chunk, so the view and text taken from it are good only while that chunk
 * lives. read_text_rows, read_first_texts and FirstRow build on these three. When many rows or an
 * unknown number are expected, read_text_rows leaves the fetching to a Prefetch thread.
 */
#include "commands/row_reading.h"

#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <system_error>

#include "utils/unicode.h"

namespace lumvale {

namespace {

// DuckDB's C API reads SQL as a C string: a NUL would silently end it early.
bool has_nul(const std::string& sql) { return sql.find('\0') != std::string::npos; }

const db::Error kNulInSql{"SQL text contains a NUL character"};

// Whether an inlined string (12 bytes or fewer, inside the struct) is plain
// ASCII: two loads and a mask instead of a loop, for the common short cell.
inline bool is_short_ascii(const duckdb_string_t& s) {
  const std::uint32_t n = s.value.inlined.length;
  if (n > 12) return false;
  std::uint64_t a;
  std::uint32_t b;
  std::memcpy(&a, s.value.inlined.inlined, 8);
  std::memcpy(&b, s.value.inlined.inlined + 8, 4);
  // Bytes past the length are masked off, whatever they hold.
  const std::uint64_t ma = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  // With n = 10 the first word counts whole and this mask is (1 << 16) - 1, keeping two bytes of
  // the second. The full lengths are cases of their own because a shift by the whole width of a
  // type is undefined.
  const std::uint32_t mb = n <= 8 ? 0 : n >= 12 ? ~std::uint32_t{0} : (std::uint32_t{1} << (8 * (n - 8))) - 1;
  return (((a & ma) | (b & mb)) & 0x8080808080808080ULL) == 0;
}

// Steps over eight ASCII bytes at a time while a whole word fits, and over single bytes or whole
// sequences elsewhere. Empty text is valid.
bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = unicode::valid_sequence_length(s.substr(i));
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The double nearest to unscaled / 10^scale. One division of two exact
// doubles is rounded once; anything larger goes through its decimal text,
// which from_chars rounds correctly.
std::optional<double> decimal_to_double(__int128 unscaled, std::uint8_t scale) {
  // Integers below 2^53 and powers of ten up to 10^22 are exact as doubles, which sets both limits
  // here: 12345 with scale 2 is 12345 / 100.
  constexpr __int128 kExact = __int128{1} << 53;
  if (unscaled > -kExact && unscaled < kExact && scale <= 22) {
    double p = 1;
    for (std::uint8_t i = 0; i < scale; ++i) p *= 10;
    return static_cast<double>(unscaled) / p;
  }
  const bool negative = unscaled < 0;
  // Negated as unsigned, because the lowest __int128 has no positive counterpart.
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(unscaled) : static_cast<unsigned __int128>(unscaled);
  char digits[48];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  while (n <= scale) digits[n++] = '0';
  // The digits lie lowest first, padded with zeros until one stands before the point: 5 with scale
  // 24 has 25 digits and reads as 0, the point, 23 zeros and 5. The caller keeps scale at 38 or
  // below, so at most 39 digits, a sign and a point are written.
  char text[64];
  int at = 0;
  if (negative) text[at++] = '-';
  for (int i = n - 1; i >= 0; --i) {
    text[at++] = digits[i];
    if (i == scale && scale != 0) text[at++] = '.';
  }
  double out = 0;
  const auto r = std::from_chars(text, text + at, out);
  if (r.ec != std::errc()) return std::nullopt;
  return out;
}

}  // namespace

// Nothing for a missing column, another type, a null or invalid UTF-8. The view points into the
// chunk, so a caller that keeps the text has to copy it.
std::optional<std::string_view> text_cell(const ChunkView& chunk, idx_t col, idx_t row) {
  if (col >= chunk.column_count() || chunk.type(col) != DUCKDB_TYPE_VARCHAR || chunk.is_null(col, row)) {
    return std::nullopt;
  }
  const std::string_view s = chunk.text(col, row);
  if (!is_valid_utf8(s)) return std::nullopt;
  return s;
}

// Wraps the name in double quotes and doubles those inside it, so a"b becomes "a""b".
std::string quote_identifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Doubles the single quotes but adds none around the text, which the caller has to supply: it's
// becomes it''s.
std::string quote_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

// The count comes from a result of one BIGINT column, the form in which DuckDB reports the rows a
// CREATE TABLE AS wrote. Another shape, no row, a null or a negative value is still a success,
// only without a count.
db::DbResult<std::optional<std::uint64_t>> run_statement(const db::InMemoryDatabase& database,
                                                         const std::string& sql) {
  if (has_nul(sql)) return unexpected(kNulInSql);
  // Prepared, so that exactly one statement can ever run.
  LUMVALE_TRY(auto stmt, database.prepare(sql));
  LUMVALE_TRY(auto r, db::InMemoryDatabase::execute(stmt));
  std::optional<std::uint64_t> count;
  if (r.column_count() == 1 && r.column_type(0) == DUCKDB_TYPE_BIGINT) {
    if (db::DataChunk chunk = r.fetch(); chunk && chunk.size() > 0) {
      const ChunkView view(chunk, {DUCKDB_TYPE_BIGINT});
      if (!view.is_null(0, 0) && view.value<std::int64_t>(0, 0) >= 0) count = view.value<std::int64_t>(0, 0);
    }
  }
  return count;
}

// Takes the smaller of the two column counts, so neither list is read past its end. The pointers
// belong to the chunk, and DuckDB may give a null validity pointer for a column without nulls.
ChunkView::ChunkView(const db::DataChunk& chunk, const std::vector<duckdb_type>& types) : size_(chunk.size()) {
  const idx_t n = std::min<idx_t>(types.size(), duckdb_data_chunk_get_column_count(chunk.get()));
  columns_.reserve(n);
  for (idx_t i = 0; i < n; ++i) {
    duckdb_vector v = duckdb_data_chunk_get_vector(chunk.get(), i);
    columns_.push_back(Column{v, duckdb_vector_get_data(v), duckdb_vector_get_validity(v), types[i]});
  }
}

db::DbResult<Stream> Stream::open(const db::InMemoryDatabase& database, const std::string& sql) {
  if (has_nul(sql)) return unexpected(kNulInSql);
  Stream s;
  LUMVALE_TRY(s.statement_, database.prepare(sql));
  LUMVALE_TRY(s.result_, db::InMemoryDatabase::execute_streaming(s.statement_));
  const idx_t n = s.result_.column_count();
  s.types_.reserve(n);
  for (idx_t i = 0; i < n; ++i) s.types_.push_back(s.result_.column_type(i));
  return s;
}

// A chunk without a handle marks the end of the rows. Chunks of zero rows are skipped, so whoever
// gets a chunk can read its row 0, as FirstRow does.
db::DbResult<db::DataChunk> Stream::next() {
  while (true) {
    db::DataChunk chunk = result_.fetch();
    if (!chunk) {
      // The end and a failure look alike from the fetch alone.
      if (const char* e = result_.error()) return unexpected(db::Error{e});
      return chunk;
    }
    if (chunk.size() > 0) return chunk;
  }
}

// False means the row cannot be given as text, and read_text_rows then leaves it out. The views in
// `out` point into the chunk, except for nulls, which become the word NULL.
bool row_as_text(const ChunkView& chunk, idx_t row, idx_t n, std::vector<std::string_view>& out) {
  if (n > chunk.column_count()) return false;
  out.resize(n);
  for (idx_t i = 0; i < n; ++i) {
    if (chunk.type(i) != DUCKDB_TYPE_VARCHAR) return false;
    if (chunk.is_null(i, row)) {
      out[i] = "NULL";
      continue;
    }
    const std::string_view s = chunk.text(i, row);
    // The cheap test settles short ASCII cells; longer or non-ASCII ones get the full check.
    if (!is_short_ascii(chunk.string(i, row)) && !is_valid_utf8(s)) return false;
    out[i] = s;
  }
  return true;
}

// Expects name, type and nullability in the first three columns, the order DESCRIBE gives them in.
// One unreadable cell drops the whole row.
std::optional<ColumnInfo> column_info_from_row(const ChunkView& chunk, idx_t row) {
  auto name = text_cell(chunk, 0, row);
  if (!name) return std::nullopt;
  auto type = text_cell(chunk, 1, row);
  if (!type) return std::nullopt;
  auto null = text_cell(chunk, 2, row);
  if (!null) return std::nullopt;
  return ColumnInfo{std::string(*name), std::string(*type), *null == "YES"};
}

namespace {

// Fetches the next chunks on a thread of its own while the caller turns the
// current one into text, so that DuckDB's work and ours overlap instead of
// adding up. Only this thread touches the result until it is joined; the
// caller only reads chunks already handed over. Nothing may escape the thread
// (that would end the process): its ring is allocated before it starts, and
// any failure in it ends the rows as a failure.
class Prefetch {
 public:
  // `depth` is how many fetched chunks may wait, and must be above 0, or run would wait for room
  // that never comes.
  Prefetch(Stream& stream, std::size_t depth)
      : stream_(stream), ring_(depth), failure_{"Out of memory while fetching rows"}, thread_([this] { run(); }) {}
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;
  ~Prefetch() {
    {
      // Set under the lock, so that run cannot miss it between testing its condition and going to
      // sleep. The join then waits out a fetch in progress, after which the stream is the caller's
      // again.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  db::DbResult<db::DataChunk> next() {
    std::unique_lock lock(mutex_);
    // Chunks already queued are handed over before a failure is reported. Once the end of the rows
    // or a stream error has been returned, next must not be called again: the thread is done and
    // nothing would wake this wait.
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
        // Fetched without the lock, so the caller can take queued chunks meanwhile.
        auto chunk = stream_.next();
        // The end and a stream error are queued like a chunk, so the caller meets them after the
        // rows before them.
        const bool last = !chunk || !chunk.value();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || queued_ < ring_.size(); });
        if (stop_) return;
        // The first free slot after the queued ones, wrapping round: with 4 slots, head 3 and 2
        // queued, it is slot 1.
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
  // Built before the thread starts, so that running out of memory there needs only a flag to be
  // set.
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

// A rough allowance for the reply around the rows: columns id and name give 64 + 5 + 7 = 76.
std::size_t frame_bytes(const std::vector<std::string>& names) {
  std::size_t n = 64;
  for (const auto& name : names) n += name.size() + 3;
  return n;
}

// Appends to `rows` until the stream ends, so after an error it holds the rows read so far. An
// expected_rows of 0 means unknown: nothing is reserved and the thread is used.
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
    // If 64 rows took 6,400 bytes and 10,000 are expected, this is 100 * 10,000 * 1.2, or
    // 1,200,000 bytes, plus the frame.
    const double estimate = per_row * static_cast<double>(expected_rows) * 1.2 + static_cast<double>(frame_bytes);
    const double most = static_cast<double>(max_bytes + frame_bytes);
    if (estimate > static_cast<double>(rows.size())) rows.reserve(static_cast<std::size_t>(std::min(estimate, most)));
  };
  // Each return below destroys this and so joins the thread, which leaves the stream untouched
  // once the function is over.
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
    // Catches a first chunk that gave fewer than 64 rows; a result that ends with that chunk is
    // never sized.
    if (!sized && rows.count() > 0) size_up();
    const ChunkView view(chunk, stream.types());
    for (idx_t row = 0; row < view.size(); ++row) {
      if (!row_as_text(view, row, n, cells)) continue;
      rows.begin_row();
      for (const auto& c : cells) rows.cell(c);
      rows.end_row();
      // Tested after each whole row, so the buffer can pass the limit by one row before the error.
      if (rows.size() > max_bytes) {
        return unexpected(db::Error{"Result too large: its rows exceed " + std::to_string(max_bytes) +
                                    " bytes of JSON, the most one reply may carry"});
      }
      if (!sized && rows.count() == 64) size_up();
    }
  }
}

// Copies the first column of each row. Cells that are null or not readable text are skipped, so
// there may be fewer texts than rows.
db::DbResult<std::vector<std::string>> read_first_texts(const db::InMemoryDatabase& database,
                                                       const std::string& sql) {
  LUMVALE_TRY(auto stream, Stream::open(database, sql));
  std::vector<std::string> texts;
  while (true) {
    LUMVALE_TRY(const db::DataChunk chunk, stream.next());
    if (!chunk) return texts;
    const ChunkView view(chunk, stream.types());
    for (idx_t row = 0; row < view.size(); ++row) {
      if (auto t = text_cell(view, 0, row)) texts.emplace_back(*t);
    }
  }
}

db::DbResult<std::uint64_t> read_count(const db::InMemoryDatabase& database, const std::string& sql) {
  LUMVALE_TRY(const auto row, FirstRow::of(database, sql));
  auto n = row.count(0);
  if (!n) return unexpected(db::Error{"the count is not a non-negative integer"});
  return *n;
}

db::DbResult<FirstRow> FirstRow::of(const db::InMemoryDatabase& database, const std::string& sql) {
  LUMVALE_TRY(auto stream, Stream::open(database, sql));
  LUMVALE_TRY(auto chunk, stream.next());
  if (!chunk) return unexpected(db::Error{"the statement returned no row"});
  // A query read only in part stays open in DuckDB, with everything it
  // built, until the next one starts: for an aggregate over a big file that
  // is hundreds of megabytes held between commands. Reading on to the end
  // closes it; the chunk taken is ours.
  while (true) {
    // A failure here only ends the loop, since the row asked for is already held.
    auto more = stream.next();
    if (!more || !more.value()) break;
  }
  // The stream is kept with the chunk because number asks it for a decimal column's scale.
  return FirstRow(std::move(stream), std::move(chunk));
}

// Nothing for a null, a negative value or a type not listed, so a HUGEINT, as DuckDB's SUM over
// integers gives, is not read as a count.
std::optional<std::uint64_t> FirstRow::count(idx_t col) const {
  if (col >= view_.column_count() || view_.is_null(col, 0)) return std::nullopt;
  const auto non_negative = [](auto v) -> std::optional<std::uint64_t> {
    if (v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
  };
  switch (view_.type(col)) {
    case DUCKDB_TYPE_BIGINT: return non_negative(view_.value<std::int64_t>(col, 0));
    case DUCKDB_TYPE_INTEGER: return non_negative(view_.value<std::int32_t>(col, 0));
    case DUCKDB_TYPE_SMALLINT: return non_negative(view_.value<std::int16_t>(col, 0));
    case DUCKDB_TYPE_TINYINT: return non_negative(view_.value<std::int8_t>(col, 0));
    case DUCKDB_TYPE_UBIGINT: return view_.value<std::uint64_t>(col, 0);
    case DUCKDB_TYPE_UINTEGER: return view_.value<std::uint32_t>(col, 0);
    case DUCKDB_TYPE_USMALLINT: return view_.value<std::uint16_t>(col, 0);
    case DUCKDB_TYPE_UTINYINT: return view_.value<std::uint8_t>(col, 0);
    default: return std::nullopt;
  }
}

// The outer optional is empty when the cell cannot be read as text, the inner one when it is an
// SQL null.
std::optional<std::optional<std::string>> FirstRow::text_or_null(idx_t col) const {
  if (col >= view_.column_count() || view_.type(col) != DUCKDB_TYPE_VARCHAR) return std::nullopt;
  if (view_.is_null(col, 0)) return std::optional<std::string>{};
  auto t = text_cell(view_, col, 0);
  if (!t) return std::nullopt;
  return std::optional<std::string>{std::string(*t)};
}

// Nothing for a null or a type without a case. 64-bit integers beyond 2^53 are rounded to a
// double.
std::optional<double> FirstRow::number(idx_t col) {
  if (col >= view_.column_count() || view_.is_null(col, 0)) return std::nullopt;
  switch (view_.type(col)) {
    case DUCKDB_TYPE_DOUBLE: return view_.value<double>(col, 0);
    case DUCKDB_TYPE_FLOAT: return view_.value<float>(col, 0);
    case DUCKDB_TYPE_BIGINT: return static_cast<double>(view_.value<std::int64_t>(col, 0));
    case DUCKDB_TYPE_INTEGER: return view_.value<std::int32_t>(col, 0);
    case DUCKDB_TYPE_SMALLINT: return view_.value<std::int16_t>(col, 0);
    case DUCKDB_TYPE_TINYINT: return view_.value<std::int8_t>(col, 0);
    case DUCKDB_TYPE_UBIGINT: return static_cast<double>(view_.value<std::uint64_t>(col, 0));
    case DUCKDB_TYPE_UINTEGER: return view_.value<std::uint32_t>(col, 0);
    case DUCKDB_TYPE_USMALLINT: return view_.value<std::uint16_t>(col, 0);
    case DUCKDB_TYPE_UTINYINT: return view_.value<std::uint8_t>(col, 0);
    case DUCKDB_TYPE_HUGEINT: return duckdb_hugeint_to_double(view_.value<duckdb_hugeint>(col, 0));
    case DUCKDB_TYPE_UHUGEINT: return duckdb_uhugeint_to_double(view_.value<duckdb_uhugeint>(col, 0));
    case DUCKDB_TYPE_DECIMAL: {
      // The chunk's type says only DECIMAL; scale and storage come from the logical type, which is
      // ours to destroy once both are read.
      duckdb_logical_type type = stream_.logical_type(col);
      const std::uint8_t scale = duckdb_decimal_scale(type);
      const duckdb_type storage = duckdb_decimal_internal_type(type);
      duckdb_destroy_logical_type(&type);
      if (scale > 38) return std::nullopt;
      __int128 unscaled;
      // DuckDB stores a decimal as an integer whose size follows its width, so it must be read at
      // that size: 123.45 as DECIMAL(5,2) is 12345 in 32 bits.
      switch (storage) {
        case DUCKDB_TYPE_SMALLINT: unscaled = view_.value<std::int16_t>(col, 0); break;
        case DUCKDB_TYPE_INTEGER: unscaled = view_.value<std::int32_t>(col, 0); break;
        case DUCKDB_TYPE_BIGINT: unscaled = view_.value<std::int64_t>(col, 0); break;
        case DUCKDB_TYPE_HUGEINT: {
          const auto& h = view_.value<duckdb_hugeint>(col, 0);
          // The halves are joined as unsigned, so that no negative value is shifted: for -1 both
          // are all ones, and the 128 bits read as signed give -1 again.
          unscaled = static_cast<__int128>(static_cast<unsigned __int128>(static_cast<std::uint64_t>(h.upper)) << 64 |
                                           h.lower);
          break;
        }
        default: return std::nullopt;
      }
      return decimal_to_double(unscaled, scale);
    }
    default: return std::nullopt;
  }
}

}  // namespace lumvale
