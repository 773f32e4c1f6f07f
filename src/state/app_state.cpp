#include "state/app_state.h"

#include <sys/stat.h>

#include "common/unicode.h"
#include "db/sql_text.h"

namespace lumvale {

namespace {

// The text after the last "." of the last path component; none when the
// component has no dot or its only dot leads it.
std::optional<std::string_view> extension_of(std::string_view path) {
  // "/d/a.tar.pq" gives "pq" and "/d/.pq" gives none, while "/d/a." gives an empty extension,
  // which is not the same as none.
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// The first failing test names the error: existence, then file type, then extension. The extension
// is compared with its case, so "a.PQ" is refused.
AppResult<Unit> check_path(const std::string& path) {
  struct stat st {};
  // A NUL would silently cut the path the system sees.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) {
    return unexpected(file_not_found(path));
  }
  if (!S_ISREG(st.st_mode)) return unexpected(not_a_file(path));
  const auto ext = extension_of(path);
  if (!ext) return unexpected(invalid_extension(std::nullopt));
  if (*ext != "parquet" && *ext != "pq") return unexpected(invalid_extension(*ext));
  return Unit{};
}

}  // namespace

std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  // The change time too: a rewrite can put the old size and mtime back, but
  // not the ctime.
  return FileStamp{static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino), st.st_size,
                   st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

AppError classify_load_failure(std::string_view path, std::string_view message) {
  // The path passed its checks just before the load. Asked again, they tell a
  // file that went away meanwhile from one that is there but unreadable; a
  // message naming "the file" says neither, as DuckDB names it either way.
  if (auto again = check_path(std::string(path)); !again) return std::move(again).error();
  const std::string lower = unicode::to_lower(message);
  const auto has = [&](std::string_view needle) { return lower.find(needle) != std::string::npos; };
  for (std::string_view needle : {"file", "not found", "no such", "parquet", "format", "invalid"}) {
    if (has(needle)) return invalid_format(message);
  }
  return database_error(message);
}

AppResult<Unit> AppState::ensure_file_loaded(const std::string& path) {
  try {
    if (auto ok = check_path(path); !ok) return ok;

    std::lock_guard lock(mutex_);
    if (connection_ && connection_->path == path) return Unit{};

    auto opened = db::InMemoryDatabase::open();
    if (!opened) return unexpected(database_error(opened.error().message));
    auto database = std::move(opened).value();

    // Taken before the view reads the file, so that a change while it does
    // shows as a different stamp.
    const auto stamp = stamp_of(path);
    const std::string sql =
        "CREATE VIEW parquet_table AS SELECT * FROM parquet_scan('" + parquet_scan_literal(path) + "')";
    if (auto created = database->query(sql); !created) {
      return unexpected(classify_load_failure(path, created.error().message));
    }
    connection_.reset();  // the old database closes before the new one moves in
    connection_ = CachedConnection{path, std::move(database), {}, stamp};
    return Unit{};
  } catch (const std::exception& e) {
    return unexpected(database_error(e.what()));
  }
}

std::optional<std::string> AppState::current_file() const {
  std::lock_guard lock(mutex_);
  if (!connection_) return std::nullopt;
  return connection_->path;
}

void AppState::clear() {
  std::lock_guard lock(mutex_);
  connection_.reset();
}

}  // namespace lumvale
