#pragma once
// Statements run on the cached connection, their results streamed chunk by
// chunk, and the small reads the commands make of them.

#include <duckdb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/chunk_view.h"
#include "db/duckdb_handles.h"

namespace lumvale {

// Runs one statement; the count it answers with, if it does (CREATE TABLE ...
// AS answers the number of rows it stored).
db::DbResult<std::optional<std::uint64_t>> run_statement(const db::InMemoryDatabase& database,
                                                         const std::string& sql);

// A statement whose rows are fetched chunk by chunk as DuckDB produces them,
// so that a big result is never materialized on our side of the C API.
class Stream {
 public:
  static db::DbResult<Stream> open(const db::InMemoryDatabase& database, const std::string& sql);

  idx_t column_count() const { return types_.size(); }
  const std::vector<duckdb_type>& types() const { return types_; }
  // A logical type of the result; the caller destroys it.
  duckdb_logical_type logical_type(idx_t col) { return duckdb_column_logical_type(result_.get(), col); }

  // The next chunk with rows, or an empty handle at the end. A failure while
  // fetching is a failure here, never an early end.
  db::DbResult<db::DataChunk> next();

 private:
  Stream() = default;
  db::PreparedStatement statement_;  // outlives its result: declared first
  db::Result result_;
  std::vector<duckdb_type> types_;
};

// The first cell of each row as text; rows where it is not are dropped.
db::DbResult<std::vector<std::string>> read_first_texts(const db::InMemoryDatabase& database,
                                                       const std::string& sql);

// The first cell of the first row as a non-negative integer.
db::DbResult<std::uint64_t> read_count(const db::InMemoryDatabase& database, const std::string& sql);

// The first row of a statement, read cell by cell by type.
class FirstRow {
 public:
  // Fails when the statement fails or yields no row.
  static db::DbResult<FirstRow> of(const db::InMemoryDatabase& database, const std::string& sql);

  // An integer cell that is not NULL and not negative.
  std::optional<std::uint64_t> count(idx_t col) const;
  // A VARCHAR cell: the outer none when it cannot be read as text, the inner
  // none for an SQL NULL.
  std::optional<std::optional<std::string>> text_or_null(idx_t col) const;
  // A floating-point, integer or decimal cell as the nearest double; an SQL
  // NULL and every other kind of value give none.
  std::optional<double> number(idx_t col);

 private:
  FirstRow(Stream s, db::DataChunk c) : stream_(std::move(s)), chunk_(std::move(c)), view_(chunk_, stream_.types()) {}
  Stream stream_;
  db::DataChunk chunk_;
  ChunkView view_;
};

}  // namespace lumvale
