/*
 * Gives access to the cells of a DuckDB chunk without copying: the constructor collects each
 * column's raw pointers once, and the two readers hand out text as views. The pointers belong to
 * the chunk, so it must outlive the `ChunkView`. Both readers take text only from VARCHAR columns
 * and only when it is well-formed UTF-8.
 */
#include "db/chunk_view.h"

#include <cstring>

#include "common/unicode.h"

namespace lumvale {

namespace {

// Whether an inlined string (12 bytes or fewer, inside the struct) is plain
// ASCII: two loads and a mask instead of a loop, for the common short cell.
inline bool is_short_ascii(const duckdb_string_t& s) {
  // The length sits at the same place in both forms of a DuckDB string, so it can be read before
  // the form is known.
  const std::uint32_t n = s.value.inlined.length;
  if (n > 12) return false;
  std::uint64_t a;
  std::uint32_t b;
  std::memcpy(&a, s.value.inlined.inlined, 8);
  std::memcpy(&b, s.value.inlined.inlined + 8, 4);
  // Bytes past the length are masked off, whatever they hold.
  const std::uint64_t ma = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  // For n = 10 the first mask keeps all eight bytes and this one the low two of four. The separate
  // cases for n >= 8 and n >= 12 avoid shifts by the full width, which are undefined.
  const std::uint32_t mb = n <= 8 ? 0 : n >= 12 ? ~std::uint32_t{0} : (std::uint32_t{1} << (8 * (n - 8))) - 1;
  return (((a & ma) | (b & mb)) & 0x8080808080808080ULL) == 0;
}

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

}  // namespace

ChunkView::ChunkView(const db::DataChunk& chunk, const std::vector<duckdb_type>& types) : size_(chunk.size()) {
  const idx_t n = std::min<idx_t>(types.size(), duckdb_data_chunk_get_column_count(chunk.get()));
  columns_.reserve(n);
  for (idx_t i = 0; i < n; ++i) {
    duckdb_vector v = duckdb_data_chunk_get_vector(chunk.get(), i);
    columns_.push_back(Column{v, duckdb_vector_get_data(v), duckdb_vector_get_validity(v), types[i]});
  }
}

std::optional<std::string_view> text_cell(const ChunkView& chunk, idx_t col, idx_t row) {
  // The column test must come first, as the other two look up that column; `row` is not checked
  // here.
  if (col >= chunk.column_count() || chunk.type(col) != DUCKDB_TYPE_VARCHAR || chunk.is_null(col, row)) {
    return std::nullopt;
  }
  const std::string_view s = chunk.text(col, row);
  if (!is_valid_utf8(s)) return std::nullopt;
  return s;
}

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
    // A short cell outside ASCII, such as "é", fails the first test and is settled by the second.
    // After a false return `out` may hold only some of this row's cells.
    if (!is_short_ascii(chunk.string(i, row)) && !is_valid_utf8(s)) return false;
    out[i] = s;
  }
  return true;
}

}  // namespace lumvale
