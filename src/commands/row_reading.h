#pragma once
// Statements run on the cached connection and their rows read through DuckDB's
// chunk interface: every cell by its length, straight out of the vectors.

#include <duckdb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/records.h"
#include "utils/duckdb_handles.h"

namespace lumvale {

// The largest `rows` array a reply may carry. A web view cannot take a JSON
// text of 2 GiB as one string at all, and each byte here costs several more on
// its way into the page.
inline constexpr std::size_t kMaxRowsJsonBytes = std::size_t{1} << 30;

// `"` + name with each `"` doubled + `"`.
std::string quote_identifier(std::string_view name);
// The text with each `'` doubled, for use inside an SQL string literal.
std::string quote_literal(std::string_view text);

// Runs one statement; the count it answers with, if it does (CREATE TABLE ...
// AS answers the number of rows it stored).
db::DbResult<std::optional<std::uint64_t>> run_statement(const db::InMemoryDatabase& database,
                                                         const std::string& sql);

// One chunk of a result as column views; valid while the chunk lives.
class ChunkView {
 public:
  ChunkView(const db::DataChunk& chunk, const std::vector<duckdb_type>& types);
  idx_t size() const { return size_; }
  idx_t column_count() const { return columns_.size(); }
  duckdb_type type(idx_t col) const { return columns_[col].type; }
  // Both read the layouts that duckdb.h documents, inline: these run for
  // every cell, and a call into the library for each costs as much as the rest.
  bool is_null(idx_t col, idx_t row) const {
    const uint64_t* v = columns_[col].validity;
    return v && !((v[row / 64] >> (row % 64)) & 1);  // duckdb_validity_row_is_valid
  }
  const duckdb_string_t& string(idx_t col, idx_t row) const {
    return static_cast<const duckdb_string_t*>(columns_[col].data)[row];
  }
  // The text of a VARCHAR cell that is not NULL.
  std::string_view text(idx_t col, idx_t row) const {
    const auto& s = string(col, row);
    const uint32_t n = s.value.inlined.length;  // duckdb_string_t_length
    // duckdb_string_t_data: up to 12 bytes live in the struct itself.
    return {n <= 12 ? s.value.inlined.inlined : s.value.pointer.ptr, n};
  }
  template <class T>
  const T& value(idx_t col, idx_t row) const {
    return static_cast<const T*>(columns_[col].data)[row];
  }
  duckdb_vector vector(idx_t col) const { return columns_[col].vector; }

 private:
  struct Column {
    duckdb_vector vector;
    void* data;
    uint64_t* validity;
    duckdb_type type;
  };
  idx_t size_;
  std::vector<Column> columns_;
};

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

// The n cell texts of one row, an SQL NULL as "NULL"; false when a cell is not
// text, is not valid UTF-8, or lies beyond the row's last column. The views
// point into the chunk.
bool row_as_text(const ChunkView& chunk, idx_t row, idx_t n, std::vector<std::string_view>& out);

// A cell that reads as text: VARCHAR, not NULL, valid UTF-8.
std::optional<std::string_view> text_cell(const ChunkView& chunk, idx_t col, idx_t row);

// name, type, and whether the third cell is "YES"; none when one of the three
// is NULL or not text.
std::optional<ColumnInfo> column_info_from_row(const ChunkView& chunk, idx_t row);

// Every row of the stream through `row_as_text`, written into `rows` as it is
// read; unreadable rows are dropped. Fails past `max_bytes` of JSON.
// `expected_rows`, when known, sizes the buffer once after the first chunk, so
// that a big reply is neither copied while it grows nor left in pieces.
// `frame_bytes` is what the reply adds around the rows.
db::DbResult<Unit> read_text_rows(Stream& stream, idx_t n, RowsJson& rows, std::uint64_t expected_rows = 0,
                                  std::size_t frame_bytes = 0, std::size_t max_bytes = kMaxRowsJsonBytes);

// What the reply puts around its rows: the column names and the count.
std::size_t frame_bytes(const std::vector<std::string>& names);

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
