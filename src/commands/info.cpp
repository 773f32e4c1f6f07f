#include "commands/commands.h"
#include "commands/row_reading.h"

namespace lumvale {

db::DbResult<ParquetInfo> parquet_info_body(const db::InMemoryDatabase& database) {
  LUMVALE_TRY(const std::uint64_t total, read_count(database, "SELECT COUNT(*) FROM parquet_table"));

  LUMVALE_TRY(auto stream, Stream::open(database, "DESCRIBE parquet_table"));
  ParquetInfo info;
  info.total_rows = total;
  while (true) {
    LUMVALE_TRY(const db::DataChunk chunk, stream.next());
    if (!chunk) break;
    const ChunkView view(chunk, stream.types());
    for (idx_t row = 0; row < view.size(); ++row) {
      if (auto column = column_info_from_row(view, row)) info.columns.push_back(std::move(*column));
    }
  }
  return info;
}

db::DbResult<FileSummary> describe_file(const db::InMemoryDatabase& database) {
  LUMVALE_TRY(const std::uint64_t total, read_count(database, "SELECT COUNT(*) FROM parquet_table"));

  // One description serves both readers: the preview keeps every row whose
  // name reads, the schema only rows whose three cells do.
  LUMVALE_TRY(auto stream, Stream::open(database, "DESCRIBE parquet_table"));
  FileSummary summary;
  summary.total_rows = total;
  while (true) {
    LUMVALE_TRY(const db::DataChunk chunk, stream.next());
    if (!chunk) break;
    const ChunkView view(chunk, stream.types());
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
  LUMVALE_TRY(FileSummary described, describe_file(file.database));
  file.summary.emplace(stamp, std::move(described));
  return &file.summary->second;
}

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path) {
  return state.with_loaded_file(path, [](LoadedFile& file) -> db::DbResult<ParquetInfo> {
    LUMVALE_TRY(const FileSummary* summary, file_summary(file));
    return ParquetInfo{summary->columns, summary->total_rows};
  });
}

}  // namespace lumvale
