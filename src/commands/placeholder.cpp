// Stand-in bodies until the data commands land.
#include "commands/commands.h"
#include "lib/user_message.h"

namespace lumvale {

namespace {
// Takes a connection only to fit the callback that with_connection expects, and answers with an
// error whatever it is given. Each command here therefore leaves at its `!r` check.
db::DbResult<Unit> not_yet(const db::InMemoryDatabase&) { return unexpected(db::Error{"not available yet"}); }
}  // namespace

AppResult<ParquetInfo> get_parquet_info(AppState& state, const std::string& path) {
  // The path still goes through with_connection, so an error raised there reaches the caller the
  // same way as the one from not_yet.
  auto r = state.with_connection(path, not_yet);
  if (!r) return unexpected(std::move(r).error());
  return ParquetInfo{};
}

AppResult<PreviewResult> get_parquet_preview(AppState& state, const std::string& path, std::uint64_t,
                                             std::uint64_t) {
  auto r = state.with_connection(path, not_yet);
  if (!r) return unexpected(std::move(r).error());
  return PreviewResult{};
}

AppResult<QueryResult> run_query(AppState& state, const std::string& path, const std::string&) {
  auto r = state.with_connection(path, not_yet);
  if (!r) return unexpected(std::move(r).error());
  return QueryResult{};
}

Expected<ColumnStatistics, std::string> get_column_statistics(AppState& state, const std::string& path,
                                                              const std::string&) {
  auto r = state.with_connection(path, not_yet);
  // This command's error type is a string, so the AppResult error is converted here instead of
  // being moved on.
  if (!r) return unexpected(to_user_message(r.error()));
  return ColumnStatistics{};
}

}  // namespace lumvale
