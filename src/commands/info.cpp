/*
 * Answers with the row count of parquet_table and one ColumnInfo for each readable row of its
 * DESCRIBE. The count runs first, and a failure in either statement ends the body with that error
 * instead of a partial ParquetInfo.
 */
#include "commands/commands.h"
#include "commands/row_reading.h"

namespace lumvale {

db::DbResult<ParquetInfo> parquet_info_body(const db::InMemoryDatabase& database) {
  auto total = read_count(database, "SELECT COUNT(*) FROM parquet_table");
  if (!total) return unexpected(total.error());

  auto stream = Stream::open(database, "DESCRIBE parquet_table");
  if (!stream) return unexpected(stream.error());
  ParquetInfo info;
  info.total_rows = total.value();
  while (true) {
    auto chunk = stream.value().next();
    if (!chunk) return unexpected(chunk.error());
    if (!chunk.value()) break;
    const ChunkView view(chunk.value(), stream.value().types());
    for (idx_t row = 0; row < view.size(); ++row) {
      // A row whose name, type or null cell cannot be read is skipped.
      if (auto column = column_info_from_row(view, row)) info.columns.push_back(std::move(*column));
    }
  }
  return info;
}

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path) {
  return state.with_connection(path, parquet_info_body);
}

}  // namespace lumvale
