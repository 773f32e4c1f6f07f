#pragma once
// Owning wrappers around DuckDB's C handles. Each closes its handle exactly
// once; none throws.

#include <duckdb.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/expected.h"

namespace lumvale::db {

// A failure reported by DuckDB, with its message unchanged.
struct Error {
  std::string message;
};

template <class T>
using DbResult = Expected<T, Error>;

class DataChunk {
 public:
  explicit DataChunk(duckdb_data_chunk c) : c_(c) {}
  DataChunk(const DataChunk&) = delete;
  DataChunk& operator=(const DataChunk&) = delete;
  DataChunk(DataChunk&& o) noexcept : c_(o.c_) { o.c_ = nullptr; }
  DataChunk& operator=(DataChunk&& o) noexcept {
    std::swap(c_, o.c_);
    return *this;
  }
  ~DataChunk() {
    if (c_) duckdb_destroy_data_chunk(&c_);
  }
  explicit operator bool() const { return c_ != nullptr; }
  duckdb_data_chunk get() const { return c_; }
  idx_t size() const { return duckdb_data_chunk_get_size(c_); }

 private:
  duckdb_data_chunk c_;
};

// A materialized or streaming result.
class Result {
 public:
  Result() = default;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result(Result&& o) noexcept : r_(o.r_), owned_(o.owned_) { o.owned_ = false; }
  Result& operator=(Result&& o) noexcept {
    if (this != &o) {
      reset();
      r_ = o.r_;
      owned_ = o.owned_;
      o.owned_ = false;
    }
    return *this;
  }
  ~Result() { reset(); }

  duckdb_result* get() { return &r_; }
  idx_t column_count() { return duckdb_column_count(&r_); }
  std::string column_name(idx_t col) {
    const char* n = duckdb_column_name(&r_, col);
    return n ? n : "";
  }
  duckdb_type column_type(idx_t col) { return duckdb_column_type(&r_, col); }
  // The error stored in the result, if any (set when a fetch failed).
  const char* error() { return duckdb_result_error(&r_); }
  // The next chunk of rows; an empty handle at the end and on a failure, which
  // only `error()` tells apart.
  DataChunk fetch();

  // Adopts a result that a C call has filled in.
  static Result adopt(const duckdb_result& r) {
    Result res;
    res.r_ = r;
    res.owned_ = true;
    return res;
  }

 private:
  void reset() {
    if (owned_) duckdb_destroy_result(&r_);
    owned_ = false;
  }
  duckdb_result r_{};
  bool owned_ = false;
};


class PreparedStatement {
 public:
  PreparedStatement() = default;
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement(PreparedStatement&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  PreparedStatement& operator=(PreparedStatement&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~PreparedStatement() {
    if (p_) duckdb_destroy_prepare(&p_);
  }
  duckdb_prepared_statement get() const { return p_; }
  duckdb_prepared_statement* out() { return &p_; }
  // Binds text by its length, so a NUL inside it travels too.
  bool bind_varchar(idx_t index, std::string_view text) {
    return duckdb_bind_varchar_length(p_, index, text.data(), text.size()) == DuckDBSuccess;
  }

 private:
  duckdb_prepared_statement p_ = nullptr;
};

// One private in-memory database with its one connection. Big intermediate
// results spill into a temporary directory of its own, removed on close.
class InMemoryDatabase {
 public:
  // `threads` 0 keeps the library's default (one worker per core).
  static DbResult<std::unique_ptr<InMemoryDatabase>> open(unsigned threads = 0);
  InMemoryDatabase(const InMemoryDatabase&) = delete;
  InMemoryDatabase& operator=(const InMemoryDatabase&) = delete;
  ~InMemoryDatabase();

  duckdb_connection connection() const { return con_; }

  // Runs SQL text (any number of statements) and materializes the result.
  DbResult<Result> query(const std::string& sql) const;
  // Prepares exactly one statement.
  DbResult<PreparedStatement> prepare(const std::string& sql) const;
  // How many statements `sql` parses into; nothing is bound or run.
  DbResult<idx_t> count_statements(const std::string& sql) const;
  // Runs a prepared statement, streaming its rows chunk by chunk.
  static DbResult<Result> execute_streaming(const PreparedStatement& stmt);
  static DbResult<Result> execute(const PreparedStatement& stmt);

 private:
  InMemoryDatabase() = default;
  duckdb_database db_ = nullptr;
  duckdb_connection con_ = nullptr;
  std::filesystem::path temp_dir_;
};

}  // namespace lumvale::db
