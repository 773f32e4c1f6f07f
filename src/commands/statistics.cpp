#include <array>

#include "commands/commands.h"
#include "db/statement.h"
#include "db/sql_text.h"
#include "errors/user_message.h"
#include "common/unicode.h"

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

db::Error column_not_found(const std::string& column) {
  return db::Error{"Invalid parameter name: Column '" + column + "' not found"};
}

// The column's type from the catalog; fails with the not-found error.
db::DbResult<std::string> column_type(const db::InMemoryDatabase& database, const std::string& column) {
  auto row = FirstRow::of(database,
                          "SELECT data_type FROM information_schema.columns WHERE table_name = 'parquet_table' "
                          "AND column_name = '" + quote_literal(column) + "'");
  if (!row) return unexpected(column_not_found(column));
  auto type = row.value().text_or_null(0);
  if (!type || !*type) return unexpected(column_not_found(column));
  return std::move(**type);
}

db::DbResult<Unit> read_counts(FirstRow& row, idx_t at, ColumnStatistics& stats) {
  auto total = row.count(at);
  auto nulls = row.count(at + 1);
  if (!total || !nulls) return unexpected(db::Error{"the row and null counts are not non-negative integers"});
  stats.total_count = *total;
  stats.null_count = *nulls;
  return Unit{};
}

std::optional<std::uint64_t> capped_distinct(std::optional<std::uint64_t> n) {
  if (n && *n <= kDistinctCap) return n;
  return std::nullopt;
}

std::string distinct_count_sql(const std::string& quoted, const std::string& relation) {
  return "SELECT COUNT(*) FROM (SELECT DISTINCT " + quoted + " FROM " + relation + " LIMIT " +
         std::to_string(kDistinctCap + 1) + ")";
}

// Every figure after the type, one statement each: each may fail on its own
// and then leaves only its own figures empty.
db::DbResult<Unit> separate_figures(const db::InMemoryDatabase& database, const std::string& quoted,
                                    ColumnStatistics& stats) {
  {
    LUMVALE_TRY(FirstRow row,
                FirstRow::of(database, "SELECT COUNT(*), COUNT(*) - COUNT(" + quoted + ") FROM parquet_table"));
    LUMVALE_TRY_VOID(read_counts(row, 0, stats));
  }

  if (auto row = FirstRow::of(database, distinct_count_sql(quoted, "parquet_table"))) {
    stats.unique_count = capped_distinct(row.value().count(0));
  }

  stats.min_value = text_figure(database, "SELECT CAST(MIN(" + quoted + ") AS VARCHAR) FROM parquet_table");
  stats.max_value = text_figure(database, "SELECT CAST(MAX(" + quoted + ") AS VARCHAR) FROM parquet_table");

  if (!is_numeric_type(stats.data_type)) return Unit{};

  if (auto row = FirstRow::of(database, "SELECT AVG(" + quoted + "), STDDEV(" + quoted + ") FROM parquet_table")) {
    stats.mean = row.value().number(0);
    stats.std_dev = row.value().number(1);
  }
  if (auto row = FirstRow::of(database, "SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY " + quoted +
                                            ") FROM parquet_table")) {
    stats.median = row.value().number(0);
  }
  return Unit{};
}

}  // namespace

std::string combined_statistics_sql(const std::string& quoted, const std::string& relation, bool numeric) {
  std::string sql = "SELECT COUNT(*), COUNT(*) - COUNT(" + quoted + "), (" + distinct_count_sql(quoted, relation) +
                    "), CAST(MIN(" + quoted + ") AS VARCHAR), CAST(MAX(" + quoted + ") AS VARCHAR)";
  if (numeric) {
    sql += ", AVG(" + quoted + "), STDDEV(" + quoted + "), PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY " + quoted +
           ")";
  }
  return sql + " FROM " + relation;
}

db::DbResult<ColumnStatistics> column_statistics_body(const db::InMemoryDatabase& database,
                                                      const std::string& column, const std::string& quoted,
                                                      const std::string& relation) {
  ColumnStatistics stats;
  stats.column_name = column;
  LUMVALE_TRY(stats.data_type, column_type(database, column));
  const bool numeric = is_numeric_type(stats.data_type);

  // One pass over the column instead of up to six. Any figure that cannot be
  // computed fails the whole statement, so then each is computed on its own
  // and fails alone.
  if (!relation.empty()) {
    if (auto row = FirstRow::of(database, combined_statistics_sql(quoted, relation, numeric))) {
      LUMVALE_TRY_VOID(read_counts(row.value(), 0, stats));
      stats.unique_count = capped_distinct(row.value().count(2));
      if (auto min = row.value().text_or_null(3)) stats.min_value = *min;
      if (auto max = row.value().text_or_null(4)) stats.max_value = *max;
      if (numeric) {
        stats.mean = row.value().number(5);
        stats.std_dev = row.value().number(6);
        stats.median = row.value().number(7);
      }
      return stats;
    }
  }
  LUMVALE_TRY_VOID(separate_figures(database, quoted, stats));
  return stats;
}

Expected<ColumnStatistics, std::string> get_column_statistics(AppState& state, const std::string& path,
                                                              const std::string& column) {
  const std::string quoted = quote_identifier(column);
  auto r = state.with_loaded_file(path, [&](LoadedFile& file) {
    // Straight from the file while it is the one the view last described
    // (or, on the first call after the load, the one the view was made of):
    // the view costs the binding of every column of a wide file, a direct
    // scan only the one column's. Otherwise through the view, which then
    // fails as the view does.
    const bool unchanged = current_summary(file) != nullptr;
    const std::string relation =
        unchanged ? "parquet_scan('" + parquet_scan_literal(file.path) + "')" : std::string("parquet_table");
    return column_statistics_body(file.database, column, quoted, relation);
  });
  if (!r) return unexpected(to_user_message(r.error()));
  return std::move(r).value();
}

}  // namespace lumvale
