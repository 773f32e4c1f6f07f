#pragma once
// The one loaded file and its private in-memory database.

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "replies/records.h"
#include "errors/app_error.h"
#include "db/duckdb_handles.h"

namespace lumvale {

// What tells one state of a file on disk from another without reading it.
struct FileStamp {
  std::int64_t device = 0, inode = 0, size = 0;
  std::int64_t mtime_sec = 0, mtime_nsec = 0, ctime_sec = 0, ctime_nsec = 0;
  bool operator==(const FileStamp&) const = default;
};

// None when the file cannot be looked at.
std::optional<FileStamp> stamp_of(const std::string& path);

// The file's description and row count, as the view answered them for one
// state of the file. On a wide file every statement through the view costs
// the binding of all its columns, and every page asks for these.
struct FileSummary {
  std::vector<ColumnInfo> columns;  // the description's rows that read whole
  std::vector<std::string> names;   // the description's first cells
  std::uint64_t total_rows = 0;
};

struct CachedConnection {
  std::string path;  // exactly as the page sent it
  std::unique_ptr<db::InMemoryDatabase> connection;
  // Filled by the first command that needs it after the load; good while the
  // file's stamp stays the one it was computed for.
  std::optional<std::pair<std::optional<FileStamp>, FileSummary>> summary{};
  // The file as it was when the view was made: while it still is, the view's
  // columns are the ones its catalog entry recorded then.
  std::optional<FileStamp> loaded_stamp{};
};

// The connection a command body works on, with the loaded file's summary slot.
struct LoadedFile {
  const db::InMemoryDatabase& database;
  const std::string& path;
  std::optional<std::pair<std::optional<FileStamp>, FileSummary>>& summary;
  const std::optional<FileStamp>& loaded_stamp;
};


// Sorts a failed CREATE VIEW of the file at `path` into the error the user
// sees: the path is looked at again, then the message is read.
AppError classify_load_failure(std::string_view path, std::string_view message);

class AppState {
 public:
  AppResult<Unit> ensure_file_loaded(const std::string& path);

  // Runs `body(db)` on the connection of the file at `path`. The body returns
  // a `db::DbResult<T>`; its database error becomes a `database_error`, and so
  // does anything it throws.
  template <class Body>
  auto with_connection(const std::string& path, Body&& body)
      -> AppResult<typename std::invoke_result_t<Body, const db::InMemoryDatabase&>::value_type>;

  // Like `with_connection`, for bodies that also use the summary slot:
  // `body(LoadedFile&)`.
  template <class Body>
  auto with_loaded_file(const std::string& path, Body&& body)
      -> AppResult<typename std::invoke_result_t<Body, LoadedFile&>::value_type>;

  std::optional<std::string> current_file() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::optional<CachedConnection> connection_;
};

}  // namespace lumvale

namespace lumvale {

template <class Body>
auto AppState::with_connection(const std::string& path, Body&& body)
    -> AppResult<typename std::invoke_result_t<Body, const db::InMemoryDatabase&>::value_type> {
  return with_loaded_file(path, [&](LoadedFile& file) { return body(file.database); });
}

template <class Body>
auto AppState::with_loaded_file(const std::string& path, Body&& body)
    -> AppResult<typename std::invoke_result_t<Body, LoadedFile&>::value_type> {
  LUMVALE_TRY_VOID(ensure_file_loaded(path));
  try {
    std::lock_guard lock(mutex_);
    if (!connection_) return unexpected(database_error("No connection available"));
    LoadedFile file{*connection_->connection, connection_->path, connection_->summary, connection_->loaded_stamp};
    auto r = body(file);
    if (!r) return unexpected(database_error(r.error().message));
    return std::move(r).value();
  } catch (const std::exception& e) {
    return unexpected(database_error(e.what()));
  } catch (...) {
    return unexpected(database_error("unexpected failure"));
  }
}

}  // namespace lumvale
