#pragma once
// The bodies of the data commands. Each names its file by path and runs on
// that file's connection.

#include <cstdint>
#include <string>

#include "models/records.h"
#include "state/app_state.h"
#include "utils/app_error.h"

namespace lumvale {

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path);
AppResult<PreviewResult> get_parquet_preview(AppState& state, const std::string& path, std::uint64_t limit,
                                             std::uint64_t offset);
// Checks `sql` with the read-only guard before the file is looked at.
AppResult<QueryResult> run_query(AppState& state, const std::string& path, const std::string& sql);
// The error is the user message, already logged.
Expected<ColumnStatistics, std::string> get_column_statistics(AppState& state, const std::string& path,
                                                              const std::string& column);

}  // namespace lumvale
