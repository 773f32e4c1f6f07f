#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/commands.h"
#include "replies/to_json.h"
#include "state/app_state.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/recording_responder.h"

namespace lumvale {
namespace {

using test::Backend;
using test::TempDir;

// The outer quotes are part of the value, because it is compared with the raw JSON of the answer.
// The page sees only this sentence; the detail goes to standard error, which is why the tests that
// expect it also look at err.
const std::string kInternal = "\"An internal error occurred. Please try again or restart the application.\"";

// Arguments of a data command: the path, then more JSON members.
std::string args(const std::string& path, const std::string& rest = "") {
  // dump() adds the quotes and escapes the path, so any valid UTF-8 path stays valid JSON. The
  // rest is pasted in raw: it must already be JSON members, without a leading comma.
  std::string out = "{\"filePath\":" + nlohmann::ordered_json(path).dump();
  if (!rest.empty()) out += "," + rest;
  return out + "}";
}

std::string sql_args(const std::string& path, const std::string& sql) {
  return args(path, "\"sql\":" + nlohmann::ordered_json(sql).dump());
}

struct Call {
  test::Answer answer;
  std::string err;  // what the command wrote to standard error
};

// Runs one command with standard error captured. gtest allows a single capture at a time, so a
// test must not have one of its own open when it calls this. The capture is closed before
// returning, so calls can follow each other or sit inside an EXPECT.
Call call(Backend& backend, const std::string& command, const std::string& arguments) {
  ::testing::internal::CaptureStderr();
  auto a = backend.call(command, arguments);
  // An unhandled command gives no answer. The empty Answer stands in for it, so the test records a
  // failure below instead of reading an empty optional.
  Call c{a.value_or(test::Answer{}), ::testing::internal::GetCapturedStderr()};
  EXPECT_TRUE(a.has_value());
  // A command has to answer exactly once, on success and on failure alike.
  EXPECT_EQ(c.answer.count, 1);
  return c;
}

// One file with the awkward cells: SQL NULL, the empty string, the text NULL,
// and names with both kinds of quote.
class SmallFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("small.parquet");
    // ORDER BY fixes the row order in the file, on which the exact replies below depend. The last
    // two columns are named say "hi" and it's.
    test::write_parquet(path,
                        "SELECT * FROM (VALUES (1, 'a', 'x'), (2, NULL, ''), (3, 'NULL', NULL)) "
                        "t(id, \"say \"\"hi\"\"\", \"it's\") ORDER BY id");
  }
  // Declared first and so destroyed last: the backend, with whatever file it has loaded, goes
  // before the directory does.
  TempDir dir;
  std::string path;
  Backend backend;
};

TEST_F(SmallFile, InfoListsColumnsInOrderWithTheRowCount) {
  auto c = call(backend, "get_parquet_info", args(path));
  EXPECT_TRUE(c.answer.ok);
  EXPECT_EQ(c.answer.json,
            R"({"columns":[{"name":"id","data_type":"INTEGER","nullable":true},)"
            R"({"name":"say \"hi\"","data_type":"VARCHAR","nullable":true},)"
            R"({"name":"it's","data_type":"VARCHAR","nullable":true}],"total_rows":3})");
  EXPECT_EQ(c.err, "");
}

// Row 2 holds SQL NULL and row 3 the text NULL in the second column, and both arrive as "NULL".
// The empty string in row 2 stays "", so it can still be told from a null.
TEST_F(SmallFile, PreviewTellsNoNullFromTheTextNull) {
  auto c = call(backend, "get_parquet_preview", args(path, R"("limit":10,"offset":0)"));
  EXPECT_TRUE(c.answer.ok);
  EXPECT_EQ(c.answer.json,
            R"({"columns":["id","say \"hi\"","it's"],)"
            R"("rows":[["1","a","x"],["2","NULL",""],["3","NULL","NULL"]],"total_rows":3})");
}

// Limit and offset are kept as digits and pasted into the JSON, so a value as large as
// 9223372036854775807 reaches the parser exactly as written. The rows are raw JSON too.
struct PageCase {
  std::string limit;
  std::string offset;
  std::string rows;
};

void PrintTo(const PageCase& c, std::ostream* os) {
  test::print_fields(os, "limit", c.limit, "offset", c.offset, "rows", c.rows);
}

class SmallFilePages : public SmallFile, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SmallFilePages, AskDuckDbForExactlyThePage) {
  auto c = call(backend, "get_parquet_preview",
                args(path, "\"limit\":" + GetParam().limit + ",\"offset\":" + GetParam().offset));
  EXPECT_TRUE(c.answer.ok) << c.answer.json;
  // The total stays 3 whatever the page: it counts the file, not the rows returned.
  EXPECT_EQ(c.answer.json, R"({"columns":["id","say \"hi\"","it's"],"rows":)" + GetParam().rows +
                               R"(,"total_rows":3})");
}

INSTANTIATE_TEST_SUITE_P(Table, SmallFilePages,
                         ::testing::Values(PageCase{"0", "0", "[]"}, PageCase{"1", "1", R"([["2","NULL",""]])"},
                                           PageCase{"5", "3", "[]"}, PageCase{"5", "9223372036854775807", "[]"},
                                           PageCase{"2", "2", R"([["3","NULL","NULL"]])"}),
                         [](const auto& info) {
                           return test::row_name("limit " + info.param.limit + " offset " + info.param.offset,
                                                 info.index);
                         });

// The numbers go to DuckDB as they came; above 2^63 - 1 it refuses them.
TEST_F(SmallFile, ALimitOrOffsetDuckDbRefusesFailsTheCommand) {
  for (const std::string value : {"18446744073709551615", "9223372036854775808"}) {
    // The length picks the argument under test: 18446744073709551615 has 20 digits and becomes the
    // limit, while 9223372036854775808 has 19 and becomes the offset.
    const std::string page = value.size() == 20 ? "\"limit\":" + value + ",\"offset\":0" : "\"limit\":1,\"offset\":" + value;
    auto c = call(backend, "get_parquet_preview", args(path, page));
    EXPECT_FALSE(c.answer.ok);
    EXPECT_EQ(c.answer.json, kInternal);
    EXPECT_TRUE(c.err.starts_with("[ERROR] Database error: Conversion Error: Type INT128 with value " + value +
                                  " can't be cast"))
        << c.err;
    // The file stays loaded and answers the next page.
    EXPECT_TRUE(call(backend, "get_parquet_preview", args(path, R"("limit":1,"offset":0)")).answer.ok);
  }
}

TEST(Preview, EveryKindOfValueArrivesAsDuckDbsText) {
  TempDir dir;
  const std::string path = dir.file("types.parquet");
  test::write_parquet(path,
                      "SELECT 1.25::DECIMAL(18,3) AS d, 'inf'::DOUBLE AS pinf, '-inf'::DOUBLE AS ninf, "
                      "'nan'::DOUBLE AS nan, [1, NULL] AS l, {'a': 1, 'b': 'x y'} AS s, "
                      "'\\xAA\\x00A'::BLOB AS b, '00000000-0000-0000-0000-00000000002a'::UUID AS u, "
                      "TIMESTAMP '2024-01-02 03:04:05.5' AS ts, DATE '2024-02-29' AS dt, "
                      "'a' || chr(0) || 'b' AS nul, 'tab\\there \"q\" \u00e9\U0001F600' AS esc, "
                      "12345678901234567890::UBIGINT AS big");
  Backend backend;
  auto c = call(backend, "get_parquet_preview", args(path, R"("limit":1,"offset":0)"));
  EXPECT_TRUE(c.answer.ok);
  EXPECT_EQ(c.answer.json,
            R"({"columns":["d","pinf","ninf","nan","l","s","b","u","ts","dt","nul","esc","big"],"rows":[[)"
            R"("1.250","inf","-inf","nan","[1, NULL]","{'a': 1, 'b': x y}","\\xAA\\x00A",)"
            R"("00000000-0000-0000-0000-00000000002a","2024-01-02 03:04:05.5","2024-02-29","a\u0000b",)"
            "\"tab\\\\there \\\"q\\\" \u00e9\U0001F600\",\"12345678901234567890\"]],\"total_rows\":1}");
}

// A parquet file without rows still stores its schema, so names and types must come back even
// though there is no row to take them from.
TEST(Preview, AnEmptyFileHasItsColumnsAndNoRows) {
  TempDir dir;
  const std::string path = dir.file("empty.parquet");
  test::write_parquet(path, "SELECT 1 AS a, 'x' AS b WHERE false");
  Backend backend;
  EXPECT_EQ(call(backend, "get_parquet_preview", args(path, R"("limit":100,"offset":0)")).answer.json,
            R"({"columns":["a","b"],"rows":[],"total_rows":0})");
  EXPECT_EQ(call(backend, "get_parquet_info", args(path)).answer.json,
            R"({"columns":[{"name":"a","data_type":"INTEGER","nullable":true},)"
            R"({"name":"b","data_type":"VARCHAR","nullable":true}],"total_rows":0})");
}

// Pages across DuckDB's chunks of 2,048 rows: every row once, in file order.
TEST(Preview, PagesOfABiggerFileJoinUpWithoutGapsOrRepeats) {
  TempDir dir;
  const std::string path = dir.file("pages.parquet");
  test::write_parquet(path, "SELECT range AS n, 'r' || range AS label FROM range(2500)");
  AppState state;
  // Runs on across the pages instead of starting again for each one, so a gap or a repeat at a
  // page border shows up as a wrong number. The pages hold 1000, 1000, 500 and 0 rows.
  std::int64_t expected = 0;
  for (std::uint64_t offset : {0, 1000, 2000, 2500}) {
    auto page = get_parquet_preview(state, path, 1000, offset);
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->total_rows, 2500u);
    // to_json takes the page over, so total_rows has to be read before this line.
    const auto rows = nlohmann::json::parse(to_json(std::move(page).value()))["rows"];
    for (const auto& row : rows) {
      // ASSERT stops at the first wrong row; after one gap all later rows would fail as well.
      ASSERT_EQ(row, nlohmann::json::array({std::to_string(expected), "r" + std::to_string(expected)}));
      ++expected;
    }
  }
  EXPECT_EQ(expected, 2500);
}

// --- run_query -------------------------------------------------------------

struct QueryCase {
  std::string sql;
  std::string reply;
};

void PrintTo(const QueryCase& c, std::ostream* os) { test::print_fields(os, "sql", c.sql, "reply", c.reply); }

class Queries : public SmallFile, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Queries, ReportTheResultAsDuckDbStoredIt) {
  auto c = call(backend, "run_query", sql_args(path, GetParam().sql));
  EXPECT_TRUE(c.answer.ok) << c.err;
  EXPECT_EQ(c.answer.json, GetParam().reply);
  EXPECT_EQ(c.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Queries,
    ::testing::Values(
        // The aliases of the cast never show; duplicate names are DuckDB's to rename.
        QueryCase{"SELECT id AS col_1, \"it's\" AS col_0, 'x' AS \"a b\", 1 AS a, 2 AS a FROM parquet_table ORDER BY id",
                  R"({"columns":["col_1","col_0","a b","a","a_1"],"rows":[["1","x","x","1","2"],)"
                  R"(["2","","x","1","2"],["3","NULL","x","1","2"]],"row_count":3})"},
        QueryCase{"SELECT id FROM parquet_table ORDER BY id;", R"({"columns":["id"],"rows":[["1"],["2"],["3"]],"row_count":3})"},
        QueryCase{"  SELECT id FROM parquet_table ORDER BY id DESC ;\n",
                  R"({"columns":["id"],"rows":[["3"],["2"],["1"]],"row_count":3})"},
        QueryCase{"SELECT id, \"say \"\"hi\"\"\" FROM parquet_table WHERE false",
                  R"({"columns":["id","say \"hi\""],"rows":[],"row_count":0})"},
        QueryCase{"SELECT count(*) AS n, list(id ORDER BY id) AS ids, NULL AS nothing FROM parquet_table",
                  R"({"columns":["n","ids","nothing"],"rows":[["3","[1, 2, 3]","NULL"]],"row_count":1})"}),
    test::NameBy<&QueryCase::sql>{});

// The query names a second file by its path and never uses parquet_table. The answer of 4 can only
// come from that file, as the loaded one has 3 rows.
TEST_F(SmallFile, OtherFilesCanBeRead) {
  const std::string other = dir.file("other.parquet");
  test::write_parquet(other, "SELECT 'o' AS o FROM range(4)");
  auto c = call(backend, "run_query", sql_args(path, "SELECT count(*) AS n FROM '" + other + "'"));
  EXPECT_EQ(c.answer.json, R"({"columns":["n"],"rows":[["4"]],"row_count":1})");
}

TEST_F(SmallFile, ASyntaxErrorIsDuckDbsAndLeavesNoTableBehind) {
  auto c = call(backend, "run_query", sql_args(path, "SELECT * FROM parquet_table WHERE"));
  EXPECT_FALSE(c.answer.ok);
  EXPECT_EQ(c.answer.json, kInternal);
  EXPECT_TRUE(c.err.starts_with("[ERROR] Database error: Parser Error: syntax error at end of input")) << c.err;

  // Looks into the same connection the command used, reached through the registry; a new database
  // would show no table in any case.
  auto tables = backend.registry.find<AppState>()->with_connection(
      path, [](const db::InMemoryDatabase& d) -> db::DbResult<std::int64_t> {
        auto r = d.query("SELECT count(*) FROM duckdb_tables() WHERE table_name = 'query_result'");
        if (!r) return unexpected(r.error());
        // count(*) gives exactly one row, so column 0, row 0 is there to read.
        return duckdb_value_int64(r.value().get(), 0, 0);
      });
  ASSERT_TRUE(tables);
  EXPECT_EQ(*tables, 0);
}

TEST_F(SmallFile, AQueryCannotReadItsOwnTable) {
  // Has to succeed first: had it left a query_result table behind, the next query would read that
  // table instead of failing.
  ASSERT_TRUE(call(backend, "run_query", sql_args(path, "SELECT 1")).answer.ok);
  auto c = call(backend, "run_query", sql_args(path, "SELECT * FROM query_result"));
  EXPECT_EQ(c.answer.json, kInternal);
  EXPECT_TRUE(c.err.starts_with("[ERROR] Database error: Catalog Error: Table with name query_result does not exist"))
      << c.err;
}

// A query leaves the file's database as it found it, whether it succeeds or
// fails: a CSV reader asked to keep its rejected rows makes tables, even one
// that hides the file's view, and the file then reads as that table.
struct CatalogQuery {
  std::string sql;  // "{csv}" stands for a small text file
  bool ok;
};

void PrintTo(const CatalogQuery& c, std::ostream* os) { test::print_fields(os, "sql", c.sql, "ok", c.ok); }

class QueriesThatMakeTables : public SmallFile, public ::testing::WithParamInterface<CatalogQuery> {};

TEST_P(QueriesThatMakeTables, LeaveOnlyTheFilesView) {
  const std::string csv = dir.file("notes.csv");
  test::write_bytes(csv, "hello\nworld\n");
  std::string sql = GetParam().sql;
  for (std::size_t at; (at = sql.find("{csv}")) != std::string::npos;) sql.replace(at, 5, csv);

  auto& state = *backend.registry.find<AppState>();
  const auto contents = [&] {
    return state.with_connection(path, [](const db::InMemoryDatabase& d) { return database_contents(d); });
  };
  const std::string info = call(backend, "get_parquet_info", args(path)).answer.json;
  const auto before = contents();
  ASSERT_TRUE(before) << before.error().message;
  std::size_t views = 0;
  for (const auto& entry : before.value()) views += entry.starts_with("view ") || entry.starts_with("table ");
  EXPECT_EQ(views, 1u);
  EXPECT_NE(std::find(before.value().begin(), before.value().end(), "view memory.main.parquet_table"),
            before.value().end());

  auto c = call(backend, "run_query", sql_args(path, sql));
  EXPECT_EQ(c.answer.ok, GetParam().ok) << c.answer.json << c.err;

  const auto after = contents();
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(after.value(), before.value());
  EXPECT_EQ(call(backend, "get_parquet_info", args(path)).answer.json, info);
  EXPECT_EQ(call(backend, "get_parquet_preview", args(path, R"("limit":1,"offset":2)")).answer.json,
            R"({"columns":["id","say \"hi\"","it's"],"rows":[["3","NULL","NULL"]],"total_rows":3})");
}

const std::string kRejects = "store_rejects=true, rejects_table='parquet_table', rejects_scan='s'";

INSTANTIATE_TEST_SUITE_P(
    Table, QueriesThatMakeTables,
    ::testing::Values(
        CatalogQuery{"SELECT * FROM read_csv('{csv}', " + kRejects + ", columns={'a':'INTEGER'})", true},
        CatalogQuery{"SELECT * FROM read_csv('{csv}', store_rejects=true)", true},
        CatalogQuery{"SELECT * FROM read_csv_auto('{csv}', " + kRejects + ", columns={'a':'INTEGER'})", true},
        CatalogQuery{"SELECT * FROM sniff_csv('{csv}', " + kRejects + ")", true},
        CatalogQuery{"SELECT (SELECT count(*) FROM read_csv('{csv}', " + kRejects + ", columns={'a':'INTEGER'}))", true},
        CatalogQuery{"SELECT * FROM parquet_table, LATERAL (SELECT * FROM read_csv('{csv}', " + kRejects +
                         ", columns={'a':'INTEGER'})) r",
                     true},
        CatalogQuery{"SELECT * FROM (WITH r AS (SELECT * FROM read_csv('{csv}', " + kRejects +
                         ", columns={'a':'INTEGER'})) SELECT * FROM r)",
                     true},
        // The query fails after the tables were made, while its rows are read.
        CatalogQuery{"SELECT error(a) FROM read_csv('{csv}', " + kRejects + ", columns={'a':'VARCHAR'})", false},
        // The rejects table takes the name the result needs.
        CatalogQuery{"SELECT * FROM read_csv('{csv}', store_rejects=true, rejects_table='query_result')", false},
        CatalogQuery{"SELECT * FROM read_csv('{csv}', store_rejects=true, rejects_table='x', rejects_scan='x')", false},
        // The JSON reader keeps no rejects; a variable can be read but not set.
        CatalogQuery{"SELECT * FROM read_json('{csv}', " + kRejects + ")", false},
        CatalogQuery{"SELECT getvariable('parquet_table')", true},
        CatalogQuery{"SELECT * FROM parquet_table WHERE", false}, CatalogQuery{"SELECT 1", true}),
    test::NameBy<&CatalogQuery::sql>{});

// What a rollback does not take away, a setting, goes with the database: the
// file is loaded again into a fresh one. The guard refuses this function, so
// it is run past the guard here.
TEST_F(SmallFile, ASettingTheQueryChangesGoesWithTheDatabase) {
  auto& state = *backend.registry.find<AppState>();
  const auto contents = [&] {
    return state.with_connection(path, [](const db::InMemoryDatabase& d) { return database_contents(d); });
  };
  const auto before = contents();
  ASSERT_TRUE(before);
  auto r = run_accepted_query(state, path, "SELECT * FROM enable_logging()");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(state.current_file(), path);
  const auto after = contents();
  ASSERT_TRUE(after);
  std::vector<std::string> changed;
  std::set_symmetric_difference(before.value().begin(), before.value().end(), after.value().begin(),
                                after.value().end(), std::back_inserter(changed));
  // Each database spills into a temporary folder of its own.
  ASSERT_EQ(changed.size(), 2u) << ::testing::PrintToString(changed);
  EXPECT_TRUE(changed[0].starts_with("setting temp_directory=")) << changed[0];
  EXPECT_TRUE(changed[1].starts_with("setting temp_directory=")) << changed[1];
}

// The reason appears in both the reply and the log line, inside a different fixed sentence each
// time.
struct RefusedQuery {
  std::string sql;
  std::string reason;
};

void PrintTo(const RefusedQuery& c, std::ostream* os) { test::print_fields(os, "sql", c.sql, "reason", c.reason); }

class RefusedQueries : public SmallFile, public ::testing::WithParamInterface<RefusedQuery> {};

// Refused before the file is looked at: a missing path changes nothing.
TEST_P(RefusedQueries, AnswerTheReasonAndTouchNothing) {
  for (const std::string& p : {dir.file("missing.parquet"), path}) {
    std::string sql = GetParam().sql;
    // The table is built before any fixture has a directory, so {dir} is filled in here; 5 is the
    // length of that placeholder. Queries without it pass through unchanged.
    if (auto at = sql.find("{dir}"); at != std::string::npos) sql.replace(at, 5, dir.path().string());
    auto c = call(backend, "run_query", sql_args(p, sql));
    EXPECT_FALSE(c.answer.ok);
    EXPECT_EQ(c.answer.json, "\"Invalid query: " + GetParam().reason + ". Only SELECT queries are allowed.\"");
    EXPECT_EQ(c.err, "[ERROR] SQL validation failed: " + GetParam().reason + "\n");
  }
  // The second round used a path that exists, yet no file became the current one: the refusal
  // comes before loading. The logs directory would exist if enable_logging had run.
  EXPECT_EQ(call(backend, "get_current_file", "{}").answer.json, "null");
  EXPECT_FALSE(std::filesystem::exists(dir.file("logs")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedQueries,
    ::testing::Values(RefusedQuery{"DROP TABLE parquet_table", "Query must start with SELECT"},
                      RefusedQuery{"SELECT 1; SELECT 2", "Multiple statements are not allowed"},
                      RefusedQuery{"SELECT * FROM enable_logging(storage_path = '{dir}/logs')",
                                   "Function 'enable_logging' is not allowed"},
                      RefusedQuery{"SELECT * FROM query('SELECT * FROM parquet_table')", "Function 'query' is not allowed"},
                      RefusedQuery{std::string("SELECT 1\0 + 1", 12), "Query cannot contain a NUL character"},
                      // DuckDB alone would take seconds over it, for the check and again for the run.
                      RefusedQuery{"SELECT 1 " + [] {
                        std::string s;
                        for (int i = 0; i < 20000; ++i) s += "/*";
                        return s;
                      }(),
                                   "Too many operators or comment markers in a row"}),
    test::NameBy<&RefusedQuery::sql>{});

// Fixes the order of the checks. This text passes validation, then the missing file is reported
// before DuckDB gets to parse the SQL, so the syntax error never appears.
TEST_F(SmallFile, ASyntaxErrorOnAMissingPathIsTheMissingFile) {
  const std::string missing = dir.file("missing.parquet");
  auto c = call(backend, "run_query", sql_args(missing, "SELECT * FROM parquet_table WHERE"));
  EXPECT_EQ(c.answer.json,
            "\"The selected file could not be found. Please check if the file exists and try again.\"");
  EXPECT_EQ(c.err, "[ERROR] File not found: " + missing + "\n");
}

TEST(Query, AMillionRowsComeBackWhole) {
  TempDir dir;
  const std::string path = dir.file("t.parquet");
  test::write_parquet(path, "SELECT 1 AS a");
  AppState state;
  // ORDER BY makes the last row predictable: n is 999999, and 999999 % 7 is 0 because 7 * 142857 =
  // 999999.
  auto r = run_query(state, path, "SELECT range AS n, range % 7 AS m FROM range(1000000) ORDER BY n");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->row_count, 1000000u);
  const auto reply = nlohmann::json::parse(to_json(std::move(r).value()));
  ASSERT_EQ(reply["rows"].size(), 1000000u);
  EXPECT_EQ(reply["rows"][999999], nlohmann::json::array({"999999", "0"}));
  EXPECT_EQ(reply["row_count"], 1000000);
}

// The description and row count are kept between calls only while the file
// on disk stays the same: each rewrite below is seen by the next call, as if
// nothing were kept.
TEST(FileOnDisk, ARewrittenFileIsDescribedAsItIsNow) {
  TempDir dir;
  const std::string path = dir.file("t.parquet");
  Backend backend;
  const std::string info_of_two = R"({"columns":[{"name":"id","data_type":"INTEGER","nullable":true},)"
                                  R"({"name":"label","data_type":"VARCHAR","nullable":true}],"total_rows":)";
  struct Step {
    std::string select;  // the file's rows; empty: leave the file alone
    std::string info;    // the whole reply, or empty for the internal error
    std::string page;    // the preview of rows 2 and 3
    std::string total;   // the statistics' total_count of id
  };
  const Step steps[] = {
      {"SELECT range::INTEGER AS id, 'a' AS label FROM range(3)", info_of_two + "3}",
       R"({"columns":["id","label"],"rows":[["2","a"]],"total_rows":3})", "3"},
      {"", info_of_two + "3}", R"({"columns":["id","label"],"rows":[["2","a"]],"total_rows":3})", "3"},
      {"SELECT (range + 10)::INTEGER AS id, 'b' AS label FROM range(1000)", info_of_two + "1000}",
       R"({"columns":["id","label"],"rows":[["12","b"],["13","b"]],"total_rows":1000})", "1000"},
      // Other columns than the loaded view knows: the view fails, so does
      // every command, as it would without anything kept.
      {"SELECT range::DOUBLE AS x FROM range(4)", "", "", ""},
      // The same names with another type: the file itself could be read,
      // the view cannot.
      {"SELECT range::BIGINT AS id, 'd' AS label FROM range(6)", "", "", ""},
      {"SELECT range::INTEGER AS id, 'c' AS label FROM range(5)", info_of_two + "5}",
       R"({"columns":["id","label"],"rows":[["2","c"],["3","c"]],"total_rows":5})", "5"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.select);
    if (!step.select.empty()) test::write_parquet(path, step.select);
    // Twice each: the first calls after a rewrite and calls that find what
    // was kept. Either command may be the first to see the new file.
    for (int round = 0; round < 2; ++round) {
      Call page, info;
      if (round == 0) page = call(backend, "get_parquet_preview", args(path, R"("limit":2,"offset":2)"));
      info = call(backend, "get_parquet_info", args(path));
      if (round == 1) page = call(backend, "get_parquet_preview", args(path, R"("limit":2,"offset":2)"));
      auto stats = call(backend, "get_column_statistics", args(path, R"("columnName":"id")"));
      if (step.info.empty()) {
        for (const auto* c : {&info, &page, &stats}) {
          EXPECT_FALSE(c->answer.ok);
          EXPECT_EQ(c->answer.json, kInternal);
          EXPECT_TRUE(c->err.starts_with("[ERROR] Database error: Binder Error")) << c->err;
        }
        continue;
      }
      EXPECT_EQ(info.answer.json, step.info);
      EXPECT_EQ(page.answer.json, step.page);
      ASSERT_TRUE(stats.answer.ok) << stats.answer.json << stats.err;
      EXPECT_EQ(nlohmann::json::parse(stats.answer.json)["total_count"].dump(), step.total);
    }
  }
}

// The first description and page after a load are read without going through
// the view; each reply, and each failure's logged line, must be the one the
// view's own statements give, also for a file changed after the load.
struct LoadedKind {
  // Rows past `select` are optional; a constructor says so without a warning
  // for every row of the table.
  LoadedKind(std::string file_, std::string select_, std::string from_ = "", std::string to_ = "",
             std::string rewrite_ = "", bool raw_ = false)
      : file(std::move(file_)), select(std::move(select_)), from(std::move(from_)), to(std::move(to_)),
        rewrite(std::move(rewrite_)), raw(raw_) {}
  std::string file;     // the file's name
  std::string select;   // its rows
  std::string from, to;  // every `from` in the written bytes becomes `to`: names DuckDB would not write
  std::string rewrite;  // written after the load, before the first call: rows, or raw bytes when `raw`
  bool raw = false;
};

void PrintTo(const LoadedKind& k, std::ostream* os) {
  test::print_fields(os, "file", k.file, "select", k.select, "from", k.from, "to", k.to, "rewrite", k.rewrite, "raw",
                     k.raw);
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// What the page would receive and what standard error would show.
template <class R>
std::pair<std::string, std::string> as_answer(R r) {
  if (!r) return {kInternal, "[ERROR] " + r.error().message + "\n"};
  return {to_json(std::move(r).value()), ""};
}

class FirstDescription : public ::testing::TestWithParam<LoadedKind> {};

TEST_P(FirstDescription, IsWhatTheViewAnswers) {
  const LoadedKind& k = GetParam();
  TempDir dir;
  // Decoys that a glob over the name would also read.
  test::write_parquet(dir.file("a1.parquet"), "SELECT 'decoy' AS d");
  test::write_parquet(dir.file("a2.parquet"), "SELECT 'decoy' AS d");
  const std::string path = dir.file(k.file);
  test::write_parquet(path, k.select);
  if (!k.from.empty()) {
    std::string bytes = bytes_of(path);
    replace_all(bytes, k.from, k.to);
    test::write_bytes(path, bytes);
  }

  AppState reference;
  Backend by_info, by_page;
  ASSERT_TRUE(reference.ensure_file_loaded(path));
  for (auto* b : {&by_info, &by_page}) {
    ASSERT_TRUE(call(*b, "run_query", sql_args(path, "SELECT 1")).answer.ok);
  }
  if (k.raw || !k.rewrite.empty()) {
    if (k.raw) test::write_bytes(path, k.rewrite);
    else test::write_parquet(path, k.rewrite);
  }

  const auto info = as_answer(reference.with_connection(path, parquet_info_body));
  const auto page = as_answer(reference.with_connection(
      path, [](const db::InMemoryDatabase& d) { return parquet_preview_body(d, 3, 1); }));
  const std::string page_args = args(path, R"("limit":3,"offset":1)");
  // Either command may be the first after the load; the second finds what the
  // first kept.
  const Call info_first = call(by_info, "get_parquet_info", args(path));
  const Call page_second = call(by_info, "get_parquet_preview", page_args);
  const Call page_first = call(by_page, "get_parquet_preview", page_args);
  const Call info_second = call(by_page, "get_parquet_info", args(path));
  for (const auto* c : {&info_first, &info_second}) {
    EXPECT_EQ(c->answer.json, info.first);
    EXPECT_EQ(c->err, info.second);
  }
  for (const auto* c : {&page_first, &page_second}) {
    EXPECT_EQ(c->answer.json, page.first);
    EXPECT_EQ(c->err, page.second);
  }
}

const std::string kManyTypes =
    "SELECT i::INTEGER AS n, (i * 1.5)::DECIMAL(9,2) AS d, 'v' || i AS s, [i, NULL] AS l, "
    "{'x': i, 'y': ['a', NULL]} AS st, MAP {'k': i} AS m, [{'p': [MAP {1: 'x'}]}] AS deep, "
    "'a'::ENUM('a', 'b') AS e, [1, 2]::INTEGER[2] AS arr, union_value(k := i) AS u, '{}'::JSON AS j, "
    "'x'::BLOB AS b, TIMESTAMPTZ '2024-01-01 00:00:00+00' AS tz, INTERVAL 1 DAY AS iv, "
    "CASE WHEN i = 2 THEN NULL ELSE i END AS maybe FROM range(6) t(i)";
const std::string kFourNames = "SELECT 1 AS zqa, 2 AS zqb, 3 AS zqc, [4] AS zqd FROM range(5)";

INSTANTIATE_TEST_SUITE_P(
    Table, FirstDescription,
    ::testing::Values(
        LoadedKind{"types.parquet", kManyTypes}, LoadedKind{"empty.parquet", kManyTypes + " LIMIT 0"},
        LoadedKind{"it's \"q\".parquet",
                   "SELECT 1 AS \"say \"\"hi\"\"\", 'x' AS \"it's\", 2 AS \"a.b\", 3 AS \"Grüße\", 4 AS \"new\nline\" "
                   "FROM range(4)"},
        LoadedKind{"a[12].parquet", "SELECT range AS x FROM range(4)"},
        LoadedKind{"a*.parquet", "SELECT range AS x FROM range(4)"},
        LoadedKind{"a?.pq", "SELECT range AS x FROM range(4)"},
        // The file's own names, equal or equal but for case, which DuckDB's reader renames.
        LoadedKind{"same.parquet", kFourNames, "zqb", "zqa"}, LoadedKind{"case.parquet", kFourNames, "zqb", "ZQA"},
        LoadedKind{"nested_same.parquet", kFourNames, "zqd", "zqa"},
        LoadedKind{"not_utf8.parquet", kFourNames, "zqb", "\xff\xfeq"},
        LoadedKind{"nul.parquet", kFourNames, "zqb", std::string("z\0b", 3)},
        // Changed after the load: the view was made for the file as it was.
        LoadedKind{"more_rows.parquet", kFourNames, "", "", "SELECT 1 AS zqa, 2 AS zqb, 3 AS zqc, [4] AS zqd FROM range(9)"},
        LoadedKind{"other_type.parquet", kFourNames, "", "", "SELECT 1.5 AS zqa, 2 AS zqb, 3 AS zqc, [4] AS zqd"},
        LoadedKind{"other_names.parquet", kFourNames, "", "", "SELECT range AS x FROM range(3)"},
        LoadedKind{"broken.parquet", kFourNames, "", "", "PAR1 not really parquet PAR1", true},
        LoadedKind{"zero.parquet", kFourNames, "", "", "", true}),
    test::NameBy<&LoadedKind::file>{});

}  // namespace
}  // namespace lumvale
