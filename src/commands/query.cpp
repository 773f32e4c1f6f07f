/*
 * Runs a user's SELECT by storing its result in the temp table query_result and reading that back
 * as text. run_query checks the SQL before it asks for a connection, because execute_sql_query
 * pastes the statement into a CREATE TABLE without checks of its own. The stored table supplies
 * the column names and the row count before any row is read.
 */
#include <new>

#include "commands/commands.h"
#include "commands/row_reading.h"
#include "utils/sql_guard.h"

namespace lumvale {

db::DbResult<QueryResult> execute_sql_query(const db::InMemoryDatabase& database, const std::string& sql) {
  try {
    const std::string q(statement_text(sql));

    // An earlier call that returned early may have left the table on this cached connection, and
    // the CREATE below would then fail.
    if (auto dropped = run_statement(database, "DROP TABLE IF EXISTS query_result"); !dropped) {
      return unexpected(dropped.error());
    }
    auto created = run_statement(database, "CREATE TEMP TABLE query_result AS " + q);
    if (!created) return unexpected(created.error());
    auto names = read_first_texts(database, "DESCRIBE query_result");
    if (!names) return unexpected(names.error());

    // Aliases keep the list valid whatever the names are; they are never shown.
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < names.value().size(); ++i) {
      if (i) select += ", ";
      select += "CAST(" + quote_identifier(names.value()[i]) + " AS VARCHAR) as col_" + std::to_string(i);
    }
    select += " FROM query_result";

    QueryResult result;
    {
      auto stream = Stream::open(database, select);
      if (!stream) return unexpected(stream.error());
      // The row count from CREATE sizes the buffer; 0 stands for an unknown count.
      if (auto read = read_text_rows(stream.value(), names.value().size(), result.rows, created.value().value_or(0),
                                     frame_bytes(names.value()));
          !read) {
        return unexpected(read.error());
      }
    }  // the stream is closed before its table goes
    (void)run_statement(database, "DROP TABLE IF EXISTS query_result");  // left over, the next call drops it

    result.columns = std::move(names).value();
    // Counts the rows written, so rows dropped as unreadable are not included.
    result.row_count = result.rows.count();
    return result;
  } catch (const std::bad_alloc&) {
    return unexpected(db::Error{"Out of memory while reading the query's rows"});
  }
}

AppResult<QueryResult> run_query(AppState& state, const std::string& path, const std::string& sql) {
  if (auto valid = validate_sql_query(sql); !valid) return unexpected(std::move(valid).error());
  if (auto checked = check_read_only_statement(sql); !checked) return unexpected(std::move(checked).error());
  return state.with_connection(
      path, [&](const db::InMemoryDatabase& database) { return execute_sql_query(database, sql); });
}

}  // namespace lumvale
