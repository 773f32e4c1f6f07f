/*
 * Runs SQL on a given database and reads back the little a caller needs: a row count, a column of
 * texts or the cells of one row. Except for run_statement, the reads go through Stream, which
 * prepares the statement, remembers its column types and hands out non-empty chunks. Each chunk is
 * looked at through a ChunkView, whose pointers are good only while that chunk lives, so texts are
 * copied out before it goes. SQL with an embedded NUL is refused before DuckDB sees it.
 */
#include "db/statement.h"

#include "db/decimal.h"

namespace lumvale {

namespace {

// DuckDB's C API reads SQL as a C string: a NUL would silently end it early.
bool has_nul(const std::string& sql) { return sql.find('\0') != std::string::npos; }

const db::Error kNulInSql{"SQL text contains a NUL character"};

}  // namespace

db::DbResult<std::optional<std::uint64_t>> run_statement(const db::InMemoryDatabase& database,
                                                         const std::string& sql) {
  if (has_nul(sql)) return unexpected(kNulInSql);
  // Prepared, so that exactly one statement can ever run.
  LUMVALE_TRY(auto stmt, database.prepare(sql));
  LUMVALE_TRY(auto r, db::InMemoryDatabase::execute(stmt));
  std::optional<std::uint64_t> count;
  // The shape of the result alone decides: one BIGINT column whose first cell is neither NULL nor
  // negative is the count. Anything else still succeeds, with no count.
  if (r.column_count() == 1 && r.column_type(0) == DUCKDB_TYPE_BIGINT) {
    if (db::DataChunk chunk = r.fetch(); chunk && chunk.size() > 0) {
      const ChunkView view(chunk, {DUCKDB_TYPE_BIGINT});
      if (!view.is_null(0, 0) && view.value<std::int64_t>(0, 0) >= 0) count = view.value<std::int64_t>(0, 0);
    }
  }
  return count;
}

db::DbResult<Stream> Stream::open(const db::InMemoryDatabase& database, const std::string& sql) {
  if (has_nul(sql)) return unexpected(kNulInSql);
  Stream s;
  LUMVALE_TRY(s.statement_, database.prepare(sql));
  LUMVALE_TRY(s.result_, db::InMemoryDatabase::execute_streaming(s.statement_));
  const idx_t n = s.result_.column_count();
  s.types_.reserve(n);
  // Taken once here, since a ChunkView needs the types again for every chunk.
  for (idx_t i = 0; i < n; ++i) s.types_.push_back(s.result_.column_type(i));
  return s;
}

db::DbResult<db::DataChunk> Stream::next() {
  while (true) {
    db::DataChunk chunk = result_.fetch();
    if (!chunk) {
      // The end and a failure look alike from the fetch alone.
      if (const char* e = result_.error()) return unexpected(db::Error{e});
      return chunk;
    }
    // Chunks without rows are skipped, so an empty handle is the one sign of the end and callers
    // may read row 0 of any chunk they get.
    if (chunk.size() > 0) return chunk;
  }
}

db::DbResult<std::vector<std::string>> read_first_texts(const db::InMemoryDatabase& database,
                                                       const std::string& sql) {
  LUMVALE_TRY(auto stream, Stream::open(database, sql));
  std::vector<std::string> texts;
  while (true) {
    LUMVALE_TRY(const db::DataChunk chunk, stream.next());
    if (!chunk) return texts;
    const ChunkView view(chunk, stream.types());
    for (idx_t row = 0; row < view.size(); ++row) {
      // Copied into a string, because the view points into a chunk that is destroyed at the end of
      // this pass.
      if (auto t = text_cell(view, 0, row)) texts.emplace_back(*t);
    }
  }
}

db::DbResult<std::uint64_t> read_count(const db::InMemoryDatabase& database, const std::string& sql) {
  LUMVALE_TRY(const auto row, FirstRow::of(database, sql));
  auto n = row.count(0);
  if (!n) return unexpected(db::Error{"the count is not a non-negative integer"});
  return *n;
}

db::DbResult<FirstRow> FirstRow::of(const db::InMemoryDatabase& database, const std::string& sql) {
  LUMVALE_TRY(auto stream, Stream::open(database, sql));
  LUMVALE_TRY(auto chunk, stream.next());
  if (!chunk) return unexpected(db::Error{"the statement returned no row"});
  // A query read only in part stays open in DuckDB, with everything it
  // built, until the next one starts: for an aggregate over a big file that
  // is hundreds of megabytes held between commands. Reading on to the end
  // closes it; the chunk taken is ours.
  while (true) {
    // Each further chunk is dropped at once. A failure ends the loop like the end of the rows
    // does, and the row already taken is still returned.
    auto more = stream.next();
    if (!more || !more.value()) break;
  }
  // The view's cell pointers survive moves of the FirstRow: the chunk handle changes owner while
  // its vectors stay where they are.
  return FirstRow(std::move(stream), std::move(chunk));
}

std::optional<std::uint64_t> FirstRow::count(idx_t col) const {
  // The column bound is tested first because is_null indexes the columns unchecked.
  if (col >= view_.column_count() || view_.is_null(col, 0)) return std::nullopt;
  const auto non_negative = [](auto v) -> std::optional<std::uint64_t> {
    // Tested before the cast, which would turn -1 into 18446744073709551615.
    if (v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
  };
  switch (view_.type(col)) {
    case DUCKDB_TYPE_BIGINT: return non_negative(view_.value<std::int64_t>(col, 0));
    case DUCKDB_TYPE_INTEGER: return non_negative(view_.value<std::int32_t>(col, 0));
    case DUCKDB_TYPE_SMALLINT: return non_negative(view_.value<std::int16_t>(col, 0));
    case DUCKDB_TYPE_TINYINT: return non_negative(view_.value<std::int8_t>(col, 0));
    case DUCKDB_TYPE_UBIGINT: return view_.value<std::uint64_t>(col, 0);
    case DUCKDB_TYPE_UINTEGER: return view_.value<std::uint32_t>(col, 0);
    case DUCKDB_TYPE_USMALLINT: return view_.value<std::uint16_t>(col, 0);
    case DUCKDB_TYPE_UTINYINT: return view_.value<std::uint8_t>(col, 0);
    // HUGEINT lands here too, so a sum over BIGINT cells, which DuckDB returns as HUGEINT, gives
    // none unless the SQL casts it.
    default: return std::nullopt;
  }
}

std::optional<std::optional<std::string>> FirstRow::text_or_null(idx_t col) const {
  if (col >= view_.column_count() || view_.type(col) != DUCKDB_TYPE_VARCHAR) return std::nullopt;
  // Asked before text_cell, which answers none for NULL as well and would blur the two cases. A
  // NULL gives a filled outer optional with an empty inner one; an INTEGER column gives an empty
  // outer one.
  if (view_.is_null(col, 0)) return std::optional<std::string>{};
  auto t = text_cell(view_, col, 0);
  if (!t) return std::nullopt;
  return std::optional<std::string>{std::string(*t)};
}

std::optional<double> FirstRow::number(idx_t col) {
  if (col >= view_.column_count() || view_.is_null(col, 0)) return std::nullopt;
  switch (view_.type(col)) {
    case DUCKDB_TYPE_DOUBLE: return view_.value<double>(col, 0);
    case DUCKDB_TYPE_FLOAT: return view_.value<float>(col, 0);
    // Rounds beyond 2^53: 9007199254740993 becomes 9007199254740992.
    case DUCKDB_TYPE_BIGINT: return static_cast<double>(view_.value<std::int64_t>(col, 0));
    case DUCKDB_TYPE_INTEGER: return view_.value<std::int32_t>(col, 0);
    case DUCKDB_TYPE_SMALLINT: return view_.value<std::int16_t>(col, 0);
    case DUCKDB_TYPE_TINYINT: return view_.value<std::int8_t>(col, 0);
    case DUCKDB_TYPE_UBIGINT: return static_cast<double>(view_.value<std::uint64_t>(col, 0));
    case DUCKDB_TYPE_UINTEGER: return view_.value<std::uint32_t>(col, 0);
    case DUCKDB_TYPE_USMALLINT: return view_.value<std::uint16_t>(col, 0);
    case DUCKDB_TYPE_UTINYINT: return view_.value<std::uint8_t>(col, 0);
    case DUCKDB_TYPE_HUGEINT: return duckdb_hugeint_to_double(view_.value<duckdb_hugeint>(col, 0));
    case DUCKDB_TYPE_UHUGEINT: return duckdb_uhugeint_to_double(view_.value<duckdb_uhugeint>(col, 0));
    case DUCKDB_TYPE_DECIMAL: {
      // The plain type says only DECIMAL; the scale and the integer width of the cells come from
      // the logical type. It is ours to destroy, and is released before any of the returns below.
      duckdb_logical_type type = stream_.logical_type(col);
      const std::uint8_t scale = duckdb_decimal_scale(type);
      const duckdb_type storage = duckdb_decimal_internal_type(type);
      duckdb_destroy_logical_type(&type);
      // DuckDB decimals have at most 38 digits; the bound also keeps the zero padding in
      // decimal_to_double within its fixed buffers.
      if (scale > 38) return std::nullopt;
      __int128 unscaled;
      // A cell must be read at its stored width. 12.34 as DECIMAL(4,2) is the 16-bit integer 1234
      // with scale 2, which comes out as 12.34.
      switch (storage) {
        case DUCKDB_TYPE_SMALLINT: unscaled = view_.value<std::int16_t>(col, 0); break;
        case DUCKDB_TYPE_INTEGER: unscaled = view_.value<std::int32_t>(col, 0); break;
        case DUCKDB_TYPE_BIGINT: unscaled = view_.value<std::int64_t>(col, 0); break;
        case DUCKDB_TYPE_HUGEINT: {
          const auto& h = view_.value<duckdb_hugeint>(col, 0);
          // Joined as unsigned halves, so that no negative value is shifted and the lower half is
          // not sign-extended. For -1 the upper half is -1 and the lower is all ones, giving 128
          // set bits, which read as -1 again.
          unscaled = static_cast<__int128>(static_cast<unsigned __int128>(static_cast<std::uint64_t>(h.upper)) << 64 |
                                           h.lower);
          break;
        }
        default: return std::nullopt;
      }
      return decimal_to_double(unscaled, scale);
    }
    default: return std::nullopt;
  }
}

}  // namespace lumvale
