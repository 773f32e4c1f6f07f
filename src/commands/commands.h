#pragma once
// The bodies of the data commands. Each names its file by path and runs on
// that file's connection.

#include <cstdint>
#include <string>
#include <vector>

#include "replies/records.h"
#include "state/app_state.h"
#include "errors/app_error.h"
#include "db/duckdb_handles.h"

namespace lumvale {

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path);
AppResult<PreviewResult> get_parquet_preview(AppState& state, const std::string& path, std::uint64_t limit,
                                             std::uint64_t offset);
// Checks `sql` with the read-only guard before the file is looked at.
AppResult<QueryResult> run_query(AppState& state, const std::string& path, const std::string& sql);
// The error is the user message, already logged.
Expected<ColumnStatistics, std::string> get_column_statistics(AppState& state, const std::string& path,
                                                              const std::string& column);

// What each command runs on the cached connection.
db::DbResult<ParquetInfo> parquet_info_body(const db::InMemoryDatabase& database);
db::DbResult<PreviewResult> parquet_preview_body(const db::InMemoryDatabase& database, std::uint64_t limit,
                                                 std::uint64_t offset);
// `sql` as the page sent it, already passed by the guard, in a transaction
// that is rolled back whatever happens: every catalog entry the statement
// made (a CSV reader's rejects tables, say) goes with it. `rolled_back` says
// whether the rollback took place.
db::DbResult<QueryResult> execute_sql_query(const db::InMemoryDatabase& database, const std::string& sql,
                                            bool& rolled_back);
// Runs a query the guard accepted and leaves the file's database as it found
// it: what the rollback does not take away is found by comparing
// `database_contents` before and after, and then the file is loaded again.
AppResult<QueryResult> run_accepted_query(AppState& state, const std::string& path, const std::string& sql);
// Everything a database holds besides its data, sorted, one text an entry.
db::DbResult<std::vector<std::string>> database_contents(const db::InMemoryDatabase& database);
// The description and row count of `file`, from its summary slot while the
// file on disk is the one they were computed for; computed and stored again
// otherwise. The pointer lives as long as the slot is not refilled.
db::DbResult<const FileSummary*> file_summary(LoadedFile& file);
// The kept summary while the file is the one it describes, else the cheap one
// of a file still as it was loaded, else none: never the view's statements,
// for callers that only need to know the file is as the view last saw it.
const FileSummary* current_summary(LoadedFile& file);
// The statements behind a summary, run on the view.
db::DbResult<FileSummary> describe_file(const db::InMemoryDatabase& database);
// `relation` is what the figures are read from in one statement; when it is
// empty, or that statement fails, each figure has a statement of its own.
db::DbResult<ColumnStatistics> column_statistics_body(const db::InMemoryDatabase& database,
                                                      const std::string& column, const std::string& quoted,
                                                      const std::string& relation = "parquet_table");
// The one statement of every figure after the type, over `relation`.
std::string combined_statistics_sql(const std::string& quoted, const std::string& relation, bool numeric);

}  // namespace lumvale
