#pragma once
// One chunk of a result read in place: each cell by its length, straight out
// of DuckDB's vectors, and as text where the cell is text.

#include <duckdb.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/duckdb_handles.h"

namespace lumvale {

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

// The n cell texts of one row, an SQL NULL as "NULL"; false when a cell is not
// text, is not valid UTF-8, or lies beyond the row's last column. The views
// point into the chunk.
bool row_as_text(const ChunkView& chunk, idx_t row, idx_t n, std::vector<std::string_view>& out);

// A cell that reads as text: VARCHAR, not NULL, valid UTF-8.
std::optional<std::string_view> text_cell(const ChunkView& chunk, idx_t col, idx_t row);

// A cell that reads as text: VARCHAR, not NULL, valid UTF-8.
std::optional<std::string_view> text_cell(const ChunkView& chunk, idx_t col, idx_t row);

}  // namespace lumvale
