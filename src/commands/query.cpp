#include <algorithm>
#include <new>

#include "commands/commands.h"
#include "db/row_texts.h"
#include "db/sql_text.h"
#include "commands/sql_guard.h"

namespace lumvale {

namespace {

// Whatever a statement could leave in a database besides its data, one text a
// row: catalog entries, attached databases, secrets, variables, settings and
// loaded extensions. Functions are left out: listing them costs more than all
// the rest, and a macro is a catalog entry, which the rollback takes away.
const char* kContents =
    "SELECT 'table ' || database_name || '.' || schema_name || '.' || table_name FROM duckdb_tables() "
    "UNION ALL SELECT 'view ' || database_name || '.' || schema_name || '.' || view_name FROM duckdb_views() "
    "WHERE NOT internal "
    "UNION ALL SELECT 'type ' || database_name || '.' || schema_name || '.' || type_name FROM duckdb_types() "
    "WHERE NOT internal "
    "UNION ALL SELECT 'sequence ' || database_name || '.' || schema_name || '.' || sequence_name "
    "FROM duckdb_sequences() "
    "UNION ALL SELECT 'index ' || database_name || '.' || schema_name || '.' || index_name FROM duckdb_indexes() "
    "UNION ALL SELECT 'schema ' || database_name || '.' || schema_name FROM duckdb_schemas() "
    "UNION ALL SELECT 'database ' || database_name || ' ' || coalesce(path, '') FROM duckdb_databases() "
    "UNION ALL SELECT 'secret ' || name FROM duckdb_secrets() "
    "UNION ALL SELECT 'variable ' || name || '=' || coalesce(value::VARCHAR, '') FROM duckdb_variables() "
    "UNION ALL SELECT 'setting ' || name || '=' || coalesce(value, '') FROM duckdb_settings() "
    "UNION ALL SELECT 'extension ' || extension_name FROM duckdb_extensions() WHERE loaded";

db::DbResult<QueryResult> run_statements(const db::InMemoryDatabase& database, const std::string& sql) {
  try {
    const std::string q(statement_text(sql));

    LUMVALE_TRY_VOID(run_statement(database, "DROP TABLE IF EXISTS query_result"));
    LUMVALE_TRY(const auto created, run_statement(database, "CREATE TEMP TABLE query_result AS " + q));
    LUMVALE_TRY(auto names, read_first_texts(database, "DESCRIBE query_result"));

    // Aliases keep the list valid whatever the names are; they are never shown.
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) select += ", ";
      select += "CAST(" + quote_identifier(names[i]) + " AS VARCHAR) as col_" + std::to_string(i);
    }
    select += " FROM query_result";

    QueryResult result;
    {
      LUMVALE_TRY(auto stream, Stream::open(database, select));
      LUMVALE_TRY_VOID(
          read_text_rows(stream, names.size(), result.rows, created.value_or(0), frame_bytes(names)));
    }  // the stream is closed before its table goes
    (void)run_statement(database, "DROP TABLE IF EXISTS query_result");  // left over, the next call drops it

    result.columns = std::move(names);
    result.row_count = result.rows.count();
    return result;
  } catch (const std::bad_alloc&) {
    return unexpected(db::Error{"Out of memory while reading the query's rows"});
  }
}

}  // namespace

db::DbResult<std::vector<std::string>> database_contents(const db::InMemoryDatabase& database) {
  auto rows = read_first_texts(database, kContents);
  if (rows) std::sort(rows.value().begin(), rows.value().end());
  return rows;
}

db::DbResult<QueryResult> execute_sql_query(const db::InMemoryDatabase& database, const std::string& sql,
                                            bool& rolled_back) {
  rolled_back = false;
  LUMVALE_TRY_VOID(run_statement(database, "BEGIN TRANSACTION"));
  auto result = run_statements(database, sql);
  rolled_back = run_statement(database, "ROLLBACK").has_value();
  return result;
}

AppResult<QueryResult> run_accepted_query(AppState& state, const std::string& path, const std::string& sql) {
  bool as_found = true;
  auto result = state.with_connection(path, [&](const db::InMemoryDatabase& database) {
    auto before = database_contents(database);
    bool rolled_back = false;
    auto r = execute_sql_query(database, sql, rolled_back);
    auto after = database_contents(database);
    as_found = rolled_back && before && after && before.value() == after.value();
    return r;
  });
  // What outlives a rollback (a setting, an attached database) goes with the
  // whole database: the file is loaded again into a fresh one.
  if (!as_found) {
    state.clear();
    // A file that no longer loads is met again, and reported, by the next
    // command that asks for it.
    (void)state.ensure_file_loaded(path);
  }
  return result;
}

AppResult<QueryResult> run_query(AppState& state, const std::string& path, const std::string& sql) {
  LUMVALE_TRY_VOID(validate_sql_query(sql));
  LUMVALE_TRY_VOID(check_read_only_statement(sql));
  return run_accepted_query(state, path, sql);
}

}  // namespace lumvale
