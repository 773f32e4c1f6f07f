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
      if (auto column = column_info_from_row(view, row)) info.columns.push_back(std::move(*column));
    }
  }
  return info;
}

db::DbResult<FileSummary> describe_file(const db::InMemoryDatabase& database) {
  auto total = read_count(database, "SELECT COUNT(*) FROM parquet_table");
  if (!total) return unexpected(total.error());

  // One description serves both readers: the preview keeps every row whose
  // name reads, the schema only rows whose three cells do.
  auto stream = Stream::open(database, "DESCRIBE parquet_table");
  if (!stream) return unexpected(stream.error());
  FileSummary summary;
  summary.total_rows = total.value();
  while (true) {
    auto chunk = stream.value().next();
    if (!chunk) return unexpected(chunk.error());
    if (!chunk.value()) break;
    const ChunkView view(chunk.value(), stream.value().types());
    for (idx_t row = 0; row < view.size(); ++row) {
      if (auto name = text_cell(view, 0, row)) summary.names.emplace_back(*name);
      if (auto column = column_info_from_row(view, row)) summary.columns.push_back(std::move(*column));
    }
  }
  return summary;
}

db::DbResult<const FileSummary*> file_summary(LoadedFile& file) {
  // Looked at before the statements run, so that a change while they run
  // makes the next call describe the file again.
  const auto stamp = stamp_of(file.path);
  if (file.summary && stamp && file.summary->first == stamp) return &file.summary->second;
  file.summary.reset();
  auto described = describe_file(file.database);
  if (!described) return unexpected(described.error());
  file.summary.emplace(stamp, std::move(described).value());
  return &file.summary->second;
}

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path) {
  return state.with_loaded_file(path, [](LoadedFile& file) -> db::DbResult<ParquetInfo> {
    auto summary = file_summary(file);
    if (!summary) return unexpected(summary.error());
    return ParquetInfo{summary.value()->columns, summary.value()->total_rows};
  });
}

}  // namespace lumvale
