// The row readers take a statement's rows as DuckDB produces them. A result
// that is materialised first (every row computed and held before the first one
// is read) costs several times the memory: a `SELECT *` of ten million rows
// took gigabytes more. Nothing else shows it, so these readers are pointed at a
// result that cannot be materialised: far too many rows, and an error a few
// million rows in. A reader that streams sees the first rows and stops; one
// that materialises meets the error before it sees any row.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "db/row_texts.h"

namespace lumvale {
namespace {

// 2^24 rows (about 16.7 million) lie well beyond anything read ahead of the
// reader, by DuckDB or by us; the whole range would not fit in any memory.
const std::string kUnmaterialisable =
    "SELECT CASE WHEN range < 16777216 THEN range::VARCHAR ELSE error('materialised past the first rows') END AS v "
    "FROM range(1000000000000)";

struct ReaderCase {
  std::string name;
  // What the reader made of the result: its first cell, or its error.
  std::function<std::string(const db::InMemoryDatabase&)> read;
  std::string expected;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

std::string first_chunk(const db::InMemoryDatabase& database) {
  auto stream = Stream::open(database, kUnmaterialisable);
  if (!stream) return stream.error().message;
  auto chunk = stream.value().next();
  if (!chunk) return chunk.error().message;
  if (!chunk.value()) return "no chunk";
  auto cell = text_cell(ChunkView(chunk.value(), stream.value().types()), 0, 0);
  return cell ? std::string(*cell) : "not text";
}

std::string first_row(const db::InMemoryDatabase& database) {
  auto row = FirstRow::of(database, kUnmaterialisable);
  if (!row) return row.error().message;
  auto cell = row.value().text_or_null(0);
  return cell && *cell ? **cell : "not text";
}

// The reader of whole replies, with its prefetching thread, stops at the size
// a reply may have: the rows past it are never produced.
std::string rows_up_to_the_reply_limit(const db::InMemoryDatabase& database) {
  auto stream = Stream::open(database, kUnmaterialisable);
  if (!stream) return stream.error().message;
  RowsJson rows;
  auto r = read_text_rows(stream.value(), 1, rows, 0, 0, 64 * 1024);
  return r ? "read to the end" : r.error().message;
}

class StreamedResults : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(StreamedResults, ReachTheReaderBeforeTheStatementEnds) {
  // The library's default threads, as the program runs it: each worker may
  // run ahead of the reader.
  auto database = db::InMemoryDatabase::open();
  ASSERT_TRUE(database) << database.error().message;
  EXPECT_EQ(GetParam().read(*database.value()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, StreamedResults,
    ::testing::Values(ReaderCase{"FirstChunk", first_chunk, "0"}, ReaderCase{"FirstRow", first_row, "0"},
                      ReaderCase{"RowsUpToTheReplyLimit", rows_up_to_the_reply_limit,
                                 "Result too large: its rows exceed 65536 bytes of JSON, the most one reply may carry"}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumvale
