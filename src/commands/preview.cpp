/*
 * Reads one page of the view's rows as text for the preview. The column names and row total come
 * first, from describe_file on a bare connection or from file_summary on a loaded file, and
 * read_page then casts those columns to text and streams the rows into the reply. Both entry
 * points turn a failed allocation into an ordinary database error.
 */
#include <new>

#include "commands/commands.h"
#include "db/row_texts.h"
#include "db/sql_text.h"

namespace lumvale {

namespace {

db::DbResult<PreviewResult> read_page(const db::InMemoryDatabase& database, const std::vector<std::string>& names,
                                      std::uint64_t total, std::uint64_t limit, std::uint64_t offset) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string q = quote_identifier(names[i]);
    if (i) sql += ", ";
    sql += "CAST(" + q + " AS VARCHAR) as " + q;
  }
  sql += " FROM parquet_table LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);

  LUMVALE_TRY(auto stream, Stream::open(database, sql));
  PreviewResult preview;
  preview.total_rows = total;
  // An offset past the end gives 0 instead of wrapping round: a total of 100 with offset 90 and
  // limit 50 leaves 10. This figure only guides read_text_rows in sizing its buffer and starting a
  // thread; the LIMIT in the SQL bounds the rows.
  const std::uint64_t left = total > offset ? total - offset : 0;
  LUMVALE_TRY_VOID(read_text_rows(stream, names.size(), preview.rows, std::min(limit, left), frame_bytes(names)));
  preview.columns = names;
  return preview;
}

}  // namespace

db::DbResult<PreviewResult> parquet_preview_body(const db::InMemoryDatabase& database, std::uint64_t limit,
                                                 std::uint64_t offset) {
  try {
    LUMVALE_TRY(const FileSummary described, describe_file(database));
    return read_page(database, described.names, described.total_rows, limit, offset);
  } catch (const std::bad_alloc&) {
    return unexpected(db::Error{"Out of memory while reading the page's rows"});
  }
}

AppResult<PreviewResult> get_parquet_preview(AppState& state, const std::string& path, std::uint64_t limit,
                                             std::uint64_t offset) {
  return state.with_loaded_file(path, [&](LoadedFile& file) -> db::DbResult<PreviewResult> {
    try {
      LUMVALE_TRY(const FileSummary* summary, file_summary(file));
      return read_page(file.database, summary->names, summary->total_rows, limit, offset);
    } catch (const std::bad_alloc&) {
      return unexpected(db::Error{"Out of memory while reading the page's rows"});
    }
  });
}

}  // namespace lumvale
