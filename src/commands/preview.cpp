/*
 * Reads one page of parquet_table as text, together with the table's full row count. The body
 * counts the rows, takes the column names from DESCRIBE, builds a SELECT that casts each column to
 * VARCHAR, and streams the page into the preview.
 */
#include <new>

#include "commands/commands.h"
#include "commands/row_reading.h"

namespace lumvale {

db::DbResult<PreviewResult> parquet_preview_body(const db::InMemoryDatabase& database, std::uint64_t limit,
                                                 std::uint64_t offset) {
  try {
    auto total = read_count(database, "SELECT COUNT(*) FROM parquet_table");
    if (!total) return unexpected(total.error());
    auto names = read_first_texts(database, "DESCRIBE parquet_table");
    if (!names) return unexpected(names.error());

    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < names.value().size(); ++i) {
      const std::string q = quote_identifier(names.value()[i]);
      if (i) sql += ", ";
      // row_as_text accepts VARCHAR cells only, so each column is cast: a column a gives CAST("a"
      // AS VARCHAR) as "a".
      sql += "CAST(" + q + " AS VARCHAR) as " + q;
    }
    sql += " FROM parquet_table LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);

    auto stream = Stream::open(database, sql);
    if (!stream) return unexpected(stream.error());
    PreviewResult preview;
    preview.total_rows = total.value();
    // Guards the unsigned subtraction. With 100 rows, offset 90 and limit 50, 10 rows are
    // expected; offset 200 gives 0 instead of wrapping around.
    const std::uint64_t left = total.value() > offset ? total.value() - offset : 0;
    if (auto read = read_text_rows(stream.value(), names.value().size(), preview.rows, std::min(limit, left),
                                   frame_bytes(names.value()));
        !read) {
      return unexpected(read.error());
    }
    preview.columns = std::move(names).value();
    return preview;
  } catch (const std::bad_alloc&) {
    return unexpected(db::Error{"Out of memory while reading the page's rows"});
  }
}

AppResult<PreviewResult> get_parquet_preview(AppState& state, const std::string& path, std::uint64_t limit,
                                             std::uint64_t offset) {
  return state.with_connection(
      path, [&](const db::InMemoryDatabase& database) { return parquet_preview_body(database, limit, offset); });
}

}  // namespace lumvale
