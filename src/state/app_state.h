#pragma once
// The one loaded file and its private in-memory database.

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "utils/app_error.h"
#include "utils/duckdb_handles.h"

namespace lumvale {

struct CachedConnection {
  std::string path;  // exactly as the page sent it
  std::unique_ptr<db::InMemoryDatabase> connection;
};

// The string literal that `parquet_scan` reads as exactly this one file: it
// expands globs and a leading `~`, so those are neutralised first.
std::string parquet_scan_literal(std::string_view path);

// Sorts a failed CREATE VIEW into the error the user sees.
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
  if (auto loaded = ensure_file_loaded(path); !loaded) return unexpected(std::move(loaded).error());
  try {
    std::lock_guard lock(mutex_);
    if (!connection_) return unexpected(database_error("No connection available"));
    auto r = body(static_cast<const db::InMemoryDatabase&>(*connection_->connection));
    if (!r) return unexpected(database_error(r.error().message));
    return std::move(r).value();
  } catch (const std::exception& e) {
    return unexpected(database_error(e.what()));
  } catch (...) {
    return unexpected(database_error("unexpected failure"));
  }
}

}  // namespace lumvale
