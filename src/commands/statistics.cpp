/*
 * Gathers the statistics of one column through a series of queries on parquet_table. The column's
 * type and the total and null counts are required, and a failure there ends the body; the later
 * figures are each left empty when their query fails. The type found first also decides whether
 * mean, deviation and median are computed. The column travels in two forms: the raw name for the
 * lookup, and the quoted identifier for use inside SQL.
 */
#include <array>

#include "commands/commands.h"
#include "commands/row_reading.h"
#include "lib/user_message.h"
#include "utils/unicode.h"

namespace lumvale {

namespace {

constexpr std::size_t kDistinctCap = 10000;

// Textual on purpose: INTERVAL and a list of integers count too; their figures
// then come out empty one by one.
bool is_numeric_type(std::string_view data_type) {
  const std::string upper = unicode::to_upper(data_type);
  for (std::string_view part : std::array<std::string_view, 5>{"INT", "FLOAT", "DOUBLE", "DECIMAL", "NUMERIC"}) {
    if (upper.find(part) != std::string::npos) return true;
  }
  return false;
}

// A figure that is allowed to fail on its own: none instead of an error.
std::optional<std::string> text_figure(const db::InMemoryDatabase& database, const std::string& sql) {
  auto row = FirstRow::of(database, sql);
  if (!row) return std::nullopt;
  auto cell = row.value().text_or_null(0);
  if (!cell) return std::nullopt;
  // The inner value is itself optional, so an SQL NULL, as MIN gives when every cell is NULL, also
  // ends as none.
  return *cell;
}

}  // namespace

db::DbResult<ColumnStatistics> column_statistics_body(const db::InMemoryDatabase& database,
                                                      const std::string& column, const std::string& quoted) {
  ColumnStatistics stats;
  stats.column_name = column;

  {
    const db::Error not_found{"Invalid parameter name: Column '" + column + "' not found"};
    auto row = FirstRow::of(database,
                            "SELECT data_type FROM information_schema.columns WHERE table_name = 'parquet_table' "
                            "AND column_name = '" + quote_literal(column) + "'");
    // Any failure of the lookup is reported as a missing column, not only an empty result.
    if (!row) return unexpected(not_found);
    auto type = row.value().text_or_null(0);
    if (!type || !*type) return unexpected(not_found);
    stats.data_type = std::move(**type);
  }

  {
    // COUNT of a column skips NULLs: 10 rows with 3 NULLs give 10 - 7 = 3.
    auto row = FirstRow::of(database, "SELECT COUNT(*), COUNT(*) - COUNT(" + quoted + ") FROM parquet_table");
    if (!row) return unexpected(row.error());
    auto total = row.value().count(0);
    auto nulls = row.value().count(1);
    if (!total || !nulls) return unexpected(db::Error{"the row and null counts are not non-negative integers"});
    stats.total_count = *total;
    stats.null_count = *nulls;
  }

  // One row beyond the cap is enough to tell that it was exceeded: a count of 10,000 is reported,
  // 10,001 leaves unique_count empty. DISTINCT keeps NULL as a value, so 1, 1, NULL count as 2.
  if (auto row = FirstRow::of(database, "SELECT COUNT(*) FROM (SELECT DISTINCT " + quoted +
                                            " FROM parquet_table LIMIT " + std::to_string(kDistinctCap + 1) + ")")) {
    if (auto n = row.value().count(0); n && *n <= kDistinctCap) stats.unique_count = *n;
  }

  // The cast is outside MIN, so values compare by their own type: of 9 and 10 the minimum is 9,
  // while as text it would be 10.
  stats.min_value = text_figure(database, "SELECT CAST(MIN(" + quoted + ") AS VARCHAR) FROM parquet_table");
  stats.max_value = text_figure(database, "SELECT CAST(MAX(" + quoted + ") AS VARCHAR) FROM parquet_table");

  if (!is_numeric_type(stats.data_type)) return stats;

  if (auto row = FirstRow::of(database, "SELECT AVG(" + quoted + "), STDDEV(" + quoted + ") FROM parquet_table")) {
    stats.mean = row.value().number(0);
    stats.std_dev = row.value().number(1);
  }
  // Kept apart from the query above, so that a failure here does not cost the mean and deviation.
  if (auto row = FirstRow::of(database, "SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY " + quoted +
                                            ") FROM parquet_table")) {
    stats.median = row.value().number(0);
  }
  return stats;
}

Expected<ColumnStatistics, std::string> get_column_statistics(AppState& state, const std::string& path,
                                                              const std::string& column) {
  const std::string quoted = quote_identifier(column);
  auto r = state.with_connection(path, [&](const db::InMemoryDatabase& database) {
    return column_statistics_body(database, column, quoted);
  });
  if (!r) return unexpected(to_user_message(r.error()));
  return std::move(r).value();
}

}  // namespace lumvale
