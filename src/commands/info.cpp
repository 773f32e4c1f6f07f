#include "commands/commands.h"
#include "db/row_texts.h"
#include "db/sql_text.h"

namespace lumvale {

namespace {

// The view's columns as its catalog entry recorded them when it was made, and
// the row count read straight from the file. Through the view both statements
// bind every column again, which on a file of 10,000 columns costs ten times
// reading the file's footer. Only for the file as it was loaded, and only in
// the shape the view itself describes (one entry of that name, every row whole
// and nullable); anything else, a failure included, leaves it to the view.
std::optional<FileSummary> describe_as_loaded(const LoadedFile& file) {
  auto stream = Stream::open(file.database,
                             "SELECT column_name, data_type, CASE WHEN is_nullable THEN 'YES' END, "
                             "database_name = current_database() AND schema_name = 'main' "
                             "FROM duckdb_columns() WHERE lower(table_name) = 'parquet_table' "
                             "ORDER BY database_name, schema_name, column_index");
  if (!stream) return std::nullopt;
  FileSummary summary;
  while (true) {
    auto chunk = stream.value().next();
    if (!chunk) return std::nullopt;
    if (!chunk.value()) break;
    const ChunkView view(chunk.value(), stream.value().types());
    if (view.column_count() != 4 || view.type(3) != DUCKDB_TYPE_BOOLEAN) return std::nullopt;
    for (idx_t row = 0; row < view.size(); ++row) {
      auto column = column_info_from_row(view, row);
      if (!column || !column->nullable || view.is_null(3, row) || !view.value<bool>(3, row)) return std::nullopt;
      summary.names.push_back(column->name);
      summary.columns.push_back(std::move(*column));
    }
  }
  if (summary.columns.empty()) return std::nullopt;
  auto total = read_count(file.database,
                          "SELECT COUNT(*) FROM parquet_scan('" + parquet_scan_literal(file.path) + "')");
  if (!total) return std::nullopt;
  summary.total_rows = total.value();
  // A change while the statements ran may have reached either of them.
  if (stamp_of(file.path) != file.loaded_stamp) return std::nullopt;
  return summary;
}

}  // namespace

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

// The view's own statements, the reference the kept summary stands in for.
db::DbResult<ParquetInfo> parquet_info_body(const db::InMemoryDatabase& database) {
  LUMVALE_TRY(FileSummary described, describe_file(database));
  return ParquetInfo{std::move(described.columns), described.total_rows};
}

db::DbResult<const FileSummary*> file_summary(LoadedFile& file) {
  // Looked at before the statements run, so that a change while they run
  // makes the next call describe the file again.
  const auto stamp = stamp_of(file.path);
  if (file.summary && stamp && file.summary->first == stamp) return &file.summary->second;
  file.summary.reset();
  if (stamp && stamp == file.loaded_stamp) {
    if (auto described = describe_as_loaded(file)) {
      file.summary.emplace(stamp, std::move(*described));
      return &file.summary->second;
    }
  }
  LUMVALE_TRY(FileSummary described, describe_file(file.database));
  file.summary.emplace(stamp, std::move(described));
  return &file.summary->second;
}

const FileSummary* current_summary(LoadedFile& file) {
  const auto stamp = stamp_of(file.path);
  if (!stamp) return nullptr;
  if (file.summary && file.summary->first == stamp) return &file.summary->second;
  if (stamp != file.loaded_stamp) return nullptr;
  auto described = describe_as_loaded(file);
  if (!described) return nullptr;
  file.summary.emplace(stamp, std::move(*described));
  return &file.summary->second;
}

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path) {
  return state.with_loaded_file(path, [](LoadedFile& file) -> db::DbResult<ParquetInfo> {
    LUMVALE_TRY(const FileSummary* summary, file_summary(file));
    return ParquetInfo{summary->columns, summary->total_rows};
  });
}

}  // namespace lumvale
