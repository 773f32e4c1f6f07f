#pragma once
// A result's rows as the cell texts of a reply, read while the next chunks
// are being fetched.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.h"
#include "replies/records.h"

namespace lumvale {

// The largest `rows` array a reply may carry. A web view cannot take a JSON
// text of 2 GiB as one string at all, and each byte here costs several more on
// its way into the page.
inline constexpr std::size_t kMaxRowsJsonBytes = std::size_t{1} << 30;

// Every row of the stream through `row_as_text`, written into `rows` as it is
// read; unreadable rows are dropped. Fails past `max_bytes` of JSON.
// `expected_rows`, when known, sizes the buffer once after the first chunk, so
// that a big reply is neither copied while it grows nor left in pieces.
// `frame_bytes` is what the reply adds around the rows.
db::DbResult<Unit> read_text_rows(Stream& stream, idx_t n, RowsJson& rows, std::uint64_t expected_rows = 0,
                                  std::size_t frame_bytes = 0, std::size_t max_bytes = kMaxRowsJsonBytes);

// What the reply puts around its rows: the column names and the count.
std::size_t frame_bytes(const std::vector<std::string>& names);

// name, type, and whether the third cell is "YES"; none when one of the three
// is NULL or not text: one row of a table description.
std::optional<ColumnInfo> column_info_from_row(const ChunkView& chunk, idx_t row);

}  // namespace lumvale
