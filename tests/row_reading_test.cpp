/*
 * Checks how DuckDB results become text cells, column descriptions, counts and numbers, and how a
 * streamed result reports errors. The first tests read a chunk that the fixture fills cell by cell
 * through the C API; the others run SQL on an in-memory database opened for that test. Streams are
 * pulled chunk by chunk, so an error can come after good rows, and the tests require that such a
 * result is refused as a whole. Two tables at the end pair an SQL text with an optional value,
 * left empty where the reader must give none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "db/row_texts.h"
#include "support/case_names.h"
#include "support/fixtures.h"

namespace lumvale {
namespace {

// A fatal assertion returns from its function without a value, so it cannot be used here; the
// expectation records the failure and its message instead.
std::unique_ptr<db::InMemoryDatabase> open_database() {
  auto d = db::InMemoryDatabase::open();
  EXPECT_TRUE(d) << d.error().message;
  return std::move(d).value();
}

// A chunk built by hand, to hold what no SQL cast gives: text that is not UTF-8.
class HandMadeChunk : public ::testing::Test {
 protected:
  // Lays out one case per row, with put taking the column before the row. Row 0 holds a short
  // text, one with a NUL inside and a long one; row 1 sets a real NULL beside the four letters
  // "NULL"; row 2 has ill-formed bytes between two good cells. Column 3 is an INTEGER in every
  // row.
  void SetUp() override {
    std::vector<duckdb_logical_type> logical;
    for (duckdb_type t : types) logical.push_back(duckdb_create_logical_type(t));
    chunk = std::make_unique<db::DataChunk>(duckdb_create_data_chunk(logical.data(), logical.size()));
    // The chunk keeps its own copy of the types, while each created handle must still be destroyed
    // here.
    for (auto& t : logical) duckdb_destroy_logical_type(&t);
    // A new chunk counts no rows until its size is set, whatever its vectors hold.
    duckdb_data_chunk_set_size(chunk->get(), 3);

    put(0, 0, "plain");
    // The explicit length keeps the NUL and the "b"; built from the literal alone, the string
    // would end after "a".
    put(1, 0, std::string("a\0b", 3));
    put(2, 0, "a string longer than twelve bytes");
    put(0, 1, "x");
    null(1, 1);
    put(2, 1, "NULL");
    put(0, 2, "ok");
    put(1, 2, "\xC3\x28");  // an ill-formed sequence
    put(2, 2, "ok");
    for (idx_t row = 0; row < 3; ++row) {
      static_cast<std::int32_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(chunk->get(), 3)))[row] = 7;
    }
  }
  // Written into the vector directly: the C API's setter could check the bytes.
  void put(idx_t col, idx_t row, const std::string& s) {
    duckdb_vector v = duckdb_data_chunk_get_vector(chunk->get(), col);
    // DuckDB keeps up to 12 bytes inside the string cell and points to longer text elsewhere. The
    // 33 bytes of the long case therefore go through the call that copies them into memory owned
    // by the vector.
    if (s.size() > 12) {
      duckdb_vector_assign_string_element_len(v, row, s.data(), s.size());
      return;
    }
    auto* cell = static_cast<duckdb_string_t*>(duckdb_vector_get_data(v)) + row;
    // Clears what an earlier value or fresh memory left behind, so that the bytes after a short
    // text are zero.
    std::memset(cell, 0, sizeof *cell);
    cell->value.inlined.length = static_cast<uint32_t>(s.size());
    std::memcpy(cell->value.inlined.inlined, s.data(), s.size());
  }
  void null(idx_t col, idx_t row) {
    duckdb_vector v = duckdb_data_chunk_get_vector(chunk->get(), col);
    // A vector without NULLs may have no validity mask at all, so the mask has to be made before
    // it is fetched and changed.
    duckdb_vector_ensure_validity_writable(v);
    duckdb_validity_set_row_invalid(duckdb_vector_get_validity(v), row);
  }

  // Used twice, to create the chunk and to build each ChunkView, so the view's types match the
  // vectors behind it.
  std::vector<duckdb_type> types{DUCKDB_TYPE_VARCHAR, DUCKDB_TYPE_VARCHAR, DUCKDB_TYPE_VARCHAR, DUCKDB_TYPE_INTEGER};
  std::unique_ptr<db::DataChunk> chunk;
};

TEST_F(HandMadeChunk, RowAsTextReadsByLengthAndDropsUnreadableRows) {
  const ChunkView view(*chunk, types);
  std::vector<std::string_view> cells;

  ASSERT_TRUE(row_as_text(view, 0, 3, cells));
  EXPECT_EQ(cells, (std::vector<std::string_view>{"plain", std::string_view("a\0b", 3),
                                                  "a string longer than twelve bytes"}));
  // The same vector is passed again and must end up with this row alone: three cells, not six. The
  // NULL and the text "NULL" come out alike, so a caller cannot tell them apart here.
  ASSERT_TRUE(row_as_text(view, 1, 3, cells));
  EXPECT_EQ(cells, (std::vector<std::string_view>{"x", "NULL", "NULL"}));
  EXPECT_FALSE(row_as_text(view, 2, 3, cells));  // not UTF-8
  EXPECT_FALSE(row_as_text(view, 0, 4, cells));  // an INTEGER cell is no text
  EXPECT_FALSE(row_as_text(view, 0, 5, cells));  // beyond the last column
  ASSERT_TRUE(row_as_text(view, 2, 1, cells));   // the bad cell is not asked for
  EXPECT_EQ(cells, (std::vector<std::string_view>{"ok"}));
}

// Columns 0 to 2 are taken as name, type and nullable text. Row 1 is refused although row_as_text
// turns its NULL into text, so a missing type cannot pass as a type called "NULL". In row 0 the
// third text is not YES, hence nullable is false.
TEST_F(HandMadeChunk, ColumnInfoNeedsThreeTexts) {
  const ChunkView view(*chunk, types);
  auto first = column_info_from_row(view, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "plain");
  EXPECT_EQ(first->data_type, std::string("a\0b", 3));
  EXPECT_FALSE(first->nullable);
  EXPECT_FALSE(column_info_from_row(view, 1));  // a NULL type
  EXPECT_FALSE(column_info_from_row(view, 2));  // a type that is not UTF-8
}

TEST(ColumnInfo, NullableOnlyForTheExactTextYes) {
  auto d = open_database();
  for (const auto& [sql, nullable] : std::vector<std::pair<std::string, bool>>{
           {"SELECT 'a', 'INTEGER', 'YES'", true}, {"SELECT 'a', 'INTEGER', 'yes'", false},
           {"SELECT 'a', 'INTEGER', 'NO'", false}, {"SELECT 'a', 'INTEGER', ' YES'", false}}) {
    auto stream = Stream::open(*d, sql);
    ASSERT_TRUE(stream);
    auto chunk = stream.value().next();
    // Two checks in one: next did not fail, and it gave a chunk rather than the end of the result.
    ASSERT_TRUE(chunk && chunk.value());
    auto info = column_info_from_row(ChunkView(chunk.value(), stream.value().types()), 0);
    ASSERT_TRUE(info) << sql;
    EXPECT_EQ(info->nullable, nullable) << sql;
  }
}

// A result whose error only shows after its first chunks have arrived.
const std::string kLateFailure =
    "SELECT CASE WHEN range < 100000 THEN range::VARCHAR ELSE error('late failure') END AS v FROM range(200000)";

TEST(Stream, AFailureInALaterChunkIsAFailureNotAnEnd) {
  auto d = open_database();
  // One thread works through the range in order. With several, row 100000 could raise its error
  // before the first chunk is handed out, and the chunk count below could be 0.
  ASSERT_TRUE(d->query("SET threads = 1"));
  auto stream = Stream::open(*d, kLateFailure);
  ASSERT_TRUE(stream) << stream.error().message;
  int chunks = 0;
  while (true) {
    auto c = stream.value().next();
    if (!c) {
      EXPECT_NE(c.error().message.find("late failure"), std::string::npos) << c.error().message;
      break;
    }
    // next has three outcomes: an error, an empty value at the end, or a chunk. An end before the
    // error would make a cut-off result look complete.
    ASSERT_TRUE(c.value()) << "the result ended as if it were complete";
    ++chunks;
  }
  // Shows that the error really came late and was not raised on the first read.
  EXPECT_GT(chunks, 0);

  // The first stream is used up by its error, so the reader gets a new one. It must report failure
  // even though it has already collected rows.
  auto again = Stream::open(*d, kLateFailure);
  ASSERT_TRUE(again);
  RowsJson rows;
  EXPECT_FALSE(read_text_rows(again.value(), 1, rows));
}

TEST(Preview, AFailureInALaterChunkFailsTheWholePage) {
  auto d = open_database();
  ASSERT_TRUE(d->query("CREATE VIEW parquet_table AS " + kLateFailure));
  // The limit of 200000 covers the whole view, so the page has to reach the failing rows from
  // 100000 on. The second call takes 10 rows and stays clear of them.
  auto page = parquet_preview_body(*d, 200000, 0);
  ASSERT_FALSE(page);
  EXPECT_NE(page.error().message.find("late failure"), std::string::npos) << page.error().message;
  EXPECT_TRUE(parquet_preview_body(*d, 10, 0));  // the connection goes on
}

TEST(Stream, RowsStopAtTheReplyLimit) {
  auto d = open_database();
  auto stream = Stream::open(*d, "SELECT range::VARCHAR FROM range(10000)");
  ASSERT_TRUE(stream);
  RowsJson rows;
  // The last argument is the byte limit. The digits alone reach it early: rows 0 to 99 take 10 +
  // 180 = 190 bytes, and at 3 bytes a row the next 270 bring it to 1000, long before row 10000.
  auto r = read_text_rows(stream.value(), 1, rows, 10000, 0, 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Result too large: its rows exceed 1000 bytes of JSON, the most one reply may carry");
}

TEST(Stream, SqlWithANulNeverRuns) {
  auto d = open_database();
  // Length 19 is 8 bytes, the NUL and 10 more. Read as a C string, the text would end at the NUL
  // and only "SELECT 1" would run. Below, a NUL as the very last byte is refused too.
  auto s = Stream::open(*d, std::string("SELECT 1\0; SELECT 2", 19));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message, "SQL text contains a NUL character");
  EXPECT_FALSE(run_statement(*d, std::string("SELECT 1\0", 9)));
}

// An empty value means that read_count must fail.
struct CountCase {
  std::string sql;
  std::optional<std::uint64_t> value;
};

// GoogleTest finds this overload by the argument's type and uses it to show the case when a test
// fails.
void PrintTo(const CountCase& c, std::ostream* os) { test::print_fields(os, "sql", c.sql, "value", c.value); }

class Counts : public ::testing::TestWithParam<CountCase> {};

TEST_P(Counts, AreNonNegativeIntegersInTheFirstCell) {
  auto d = open_database();
  auto r = read_count(*d, GetParam().sql);
  // Compares presence first and stops on a mismatch, so the expected value below is read only when
  // there is one.
  ASSERT_EQ(r.has_value(), GetParam().value.has_value()) << GetParam().sql;
  if (r) {
    EXPECT_EQ(r.value(), *GetParam().value);
  }
}

// The type decides, not the look of the value: '5' is text and 5.0 a DECIMAL, so both are refused.
// The largest UBIGINT must come through whole, a second column is ignored, and a NULL, an empty
// result and a failing query all give no count.
INSTANTIATE_TEST_SUITE_P(Table, Counts,
                         ::testing::Values(CountCase{"SELECT COUNT(*) FROM range(5)", 5},
                                           CountCase{"SELECT 18446744073709551615::UBIGINT", 18446744073709551615u},
                                           CountCase{"SELECT 3::TINYINT, 'x'", 3}, CountCase{"SELECT -1", std::nullopt},
                                           CountCase{"SELECT NULL::BIGINT", std::nullopt},
                                           CountCase{"SELECT '5'", std::nullopt}, CountCase{"SELECT 5.0", std::nullopt},
                                           CountCase{"SELECT 1 WHERE false", std::nullopt},
                                           CountCase{"SELECT * FROM no_such_table", std::nullopt}),
                         test::NameBy<&CountCase::sql>{});

struct NumberCase {
  std::string value;  // an SQL expression
  std::optional<double> number;
};

void PrintTo(const NumberCase& c, std::ostream* os) { test::print_fields(os, "value", c.value, "number", c.number); }

class Numbers : public ::testing::TestWithParam<NumberCase> {};

// Only numeric result types give a number: the C API's own getter would parse
// a VARCHAR and answer 0 for an INTERVAL.
TEST_P(Numbers, ComeOnlyFromNumericResults) {
  auto d = open_database();
  auto row = FirstRow::of(*d, "SELECT " + GetParam().value);
  // The query has to succeed for every case, so an empty number below comes from the reader and
  // not from an SQL error.
  ASSERT_TRUE(row) << row.error().message;
  // Compares exactly, with no tolerance, because the table also checks rounding.
  EXPECT_EQ(row.value().number(0), GetParam().number) << GetParam().value;
}

// A FLOAT is widened, so 0.1::FLOAT equals 0.1f and not 0.1. 9007199254740993 is 2^53 + 1, halfway
// between two doubles, and goes to the even one, ...992. DECIMAL widths 4, 9, 18 and 38 are the
// largest that DuckDB stores in 16, 32, 64 and 128 bits, so each storage size is read at least
// once.
INSTANTIATE_TEST_SUITE_P(
    Table, Numbers,
    ::testing::Values(NumberCase{"1.5::DOUBLE", 1.5}, NumberCase{"0.1::FLOAT", 0.1f}, NumberCase{"-7::TINYINT", -7},
                      NumberCase{"-7::INTEGER", -7}, NumberCase{"9007199254740993::BIGINT", 9007199254740992.0},
                      NumberCase{"18446744073709551615::UBIGINT", 18446744073709551615.0},
                      NumberCase{"(2::HUGEINT ** 100)::HUGEINT", 1267650600228229401496703205376.0},
                      NumberCase{"3::UHUGEINT", 3}, NumberCase{"1.37::DECIMAL(4,2)", 1.37},
                      NumberCase{"-1.375::DECIMAL(9,3)", -1.375}, NumberCase{"1.375::DECIMAL(18,3)", 1.375},
                      NumberCase{"1.375::DECIMAL(38,3)", 1.375},
                      // Rounded once, to the nearest double, also past 2^53.
                      NumberCase{"12345678901234567890.5::DECIMAL(38,1)", 12345678901234567890.5},
                      NumberCase{"-9007199254740993::DECIMAL(18,0)", -9007199254740992.0},
                      NumberCase{"0.1000000000000000055511151231257827::DECIMAL(38,34)", 0.1},
                      NumberCase{"1e-30::DECIMAL(38,37)", 1e-30},
                      NumberCase{"'inf'::DOUBLE", std::numeric_limits<double>::infinity()},
                      NumberCase{"INTERVAL 1 DAY", std::nullopt}, NumberCase{"'1.5'", std::nullopt},
                      NumberCase{"true", std::nullopt}, NumberCase{"[1]", std::nullopt},
                      NumberCase{"NULL::DOUBLE", std::nullopt}, NumberCase{"DATE '2024-01-01'", std::nullopt}),
    test::NameBy<&NumberCase::value>{});

}  // namespace
}  // namespace lumvale
