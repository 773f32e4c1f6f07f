#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "support/fixtures.h"
#include "commands/sql_guard.h"

namespace lumvale {
namespace {

struct GuardCase {
  std::string sql;
  std::string reason;  // "" when the text passes
};

void PrintTo(const GuardCase& c, std::ostream* os) { test::print_fields(os, "sql", c.sql, "reason", c.reason); }

// A pass, or a refusal with exactly this reason in both texts.
void expect_outcome(const AppResult<Unit>& r, const std::string& reason) {
  // A failed ASSERT leaves only this helper, which is enough here: it keeps error() from being
  // read on a pass, and nothing follows the call in the tests.
  if (reason.empty()) {
    EXPECT_TRUE(r) << r.error().message;
    return;
  }
  ASSERT_FALSE(r);
  // The two texts wrap the same reason differently, so changing the wording in the guard breaks
  // the cases that expect a refusal.
  EXPECT_EQ(r.error().message, "SQL validation failed: " + reason);
  EXPECT_EQ(r.error().user_message, "Invalid query: " + reason + ". Only SELECT queries are allowed.");
}

class TextualGuard : public ::testing::TestWithParam<GuardCase> {};

// A text can break several rules at once, so the order of the checks is part of what is tested.
TEST_P(TextualGuard, GivesTheFirstReasonThatApplies) {
  expect_outcome(validate_sql_query(GetParam().sql), GetParam().reason);
}

const std::string kEmpty = "Query cannot be empty";
const std::string kStart = "Query must start with SELECT";
const std::string kMultiple = "Multiple statements are not allowed";
// The keyword is passed in upper case because the reason names it so, however the query spells it:
// "Execute" is reported as 'EXECUTE'.
std::string forbidden(const std::string& k) { return "Forbidden keyword '" + k + "' found"; }

INSTANTIATE_TEST_SUITE_P(
    Table, TextualGuard,
    ::testing::Values(
        GuardCase{"select * from parquet_table", ""},
        GuardCase{"SeLeCt 1", ""},
        GuardCase{"", kEmpty},
        GuardCase{" \t\r\n\v\f", kEmpty},
        // Unicode white space: NEL, NBSP, ideographic space, line separator.
        GuardCase{"\u0085\u00A0\u3000\u2028", kEmpty},
        GuardCase{"\u00A0\u3000SELECT 1\u2029", ""},
        // A zero-width space is no white space: the text does not start with SELECT.
        GuardCase{"\u200BSELECT 1", kStart},
        GuardCase{"-- note\nSELECT 1", ""},
        GuardCase{"-- note\r\nSELECT 1", ""},
        GuardCase{"-- note", kStart},
        GuardCase{"/* note */ SELECT 1", kStart},
        GuardCase{"SELECT 1 /* drop */", forbidden("DROP")},
        GuardCase{"SELECT a/*x*/drop/**/FROM t", forbidden("DROP")},
        GuardCase{"SELECT * FROM parquet_table -- drop it", ""},
        GuardCase{"SELECT 1 -- x\ndrop", forbidden("DROP")},
        GuardCase{"SELECT 1 -- x\r\ndrop", forbidden("DROP")},
        GuardCase{"SELECT update_time FROM parquet_table", ""},
        GuardCase{"SELECT * FROM t WHERE c = 'a drop b'", forbidden("DROP")},
        GuardCase{"SELECT * FROM t WHERE c = 'drop'", ""},
        GuardCase{"SELECT 'x' AS copy", forbidden("COPY")},
        GuardCase{"SELECT 1\u00A0drop\u3000x", forbidden("DROP")},
        GuardCase{"SELECTED FROM t", ""},
        GuardCase{"SELECTDROP", ""},
        GuardCase{"WITH q AS (SELECT 1) SELECT * FROM q", kStart},
        GuardCase{"(SELECT 1)", kStart},
        GuardCase{"SELECT 1;", ""},
        GuardCase{"SELECT 1 ;   ", ""},
        GuardCase{"SELECT 1;;", kMultiple},
        GuardCase{"SELECT 1; -- end", kMultiple},
        GuardCase{"SELECT ';' x", kMultiple},
        GuardCase{"SELECT 1;\u3000", ""},
        GuardCase{"SELECT 1; DROP TABLE x", forbidden("DROP")},
        GuardCase{"SELECT 1; SELECT 2", kMultiple},
        GuardCase{"SELECT 1 DELETE DROP", forbidden("DROP")},
        GuardCase{"SELECT 1 import export", forbidden("EXPORT")},
        GuardCase{"SELECT 1 Execute", forbidden("EXECUTE")},
        // Full upper-casing: dotless i becomes I, long s becomes S.
        GuardCase{"SELECT \u0131nsert", forbidden("INSERT")},
        GuardCase{"\u017FELECT 1", ""},
        // One character may become several: ß is SS, ﬁ is FI.
        GuardCase{"SELECT stra\u00DFe, \uFB01le FROM t", ""},
        GuardCase{"SELECT 1 \uFB01LE", ""}),
    test::NameBy<&GuardCase::sql>{});

using ParseCase = GuardCase;

class ParseCheck : public ::testing::TestWithParam<ParseCase> {};

// This check is called directly, without the textual guard before it, so each reason given here is
// its own.
TEST_P(ParseCheck, RefusesWhatTheTextHides) {
  expect_outcome(check_read_only_statement(GetParam().sql), GetParam().reason);
}

// The name is expected in lower case even when the SQL writes SetSeed or "SETSEED", so the
// comparison has to ignore case, also for quoted names.
std::string function(const std::string& f) { return "Function '" + f + "' is not allowed"; }

INSTANTIATE_TEST_SUITE_P(
    Table, ParseCheck,
    ::testing::Values(
        ParseCase{"SELECT * FROM enable_logging(storage_path = '/tmp/x')", function("enable_logging")},
        ParseCase{"SELECT * FROM disable_logging()", function("disable_logging")},
        ParseCase{"SELECT * FROM truncate_duckdb_logs()", function("truncate_duckdb_logs")},
        ParseCase{"SELECT write_log('x')", function("write_log")},
        ParseCase{"SELECT * FROM checkpoint()", function("checkpoint")},
        ParseCase{"SELECT * FROM force_checkpoint()", function("force_checkpoint")},
        ParseCase{"SELECT setseed(0.5)", function("setseed")},
        ParseCase{"SELECT * FROM query('SELECT 1')", function("query")},
        ParseCase{"SELECT * FROM query_table('t')", function("query_table")},
        ParseCase{"SELECT json_execute_serialized_sql('{}')", function("json_execute_serialized_sql")},
        // Wherever the call hides, in whatever case or qualification.
        ParseCase{"SELECT (SELECT SetSeed(0.1))", function("setseed")},
        ParseCase{"SELECT \"SETSEED\"(0.1)", function("setseed")},
        ParseCase{"SELECT main.setseed(0.1)", function("setseed")},
        ParseCase{"SELECT list_transform([1], x -> setseed(x))", function("setseed")},
        ParseCase{"SELECT * FROM (WITH c AS (SELECT write_log('x') AS w) SELECT * FROM c)", function("write_log")},
        ParseCase{"SELECT 1 FROM t WHERE x IN (SELECT * FROM checkpoint())", function("checkpoint")},
        ParseCase{"SELECT * FROM t, LATERAL query_table('x')", function("query_table")},
        ParseCase{"SELECT * REPLACE (setseed(0.1) AS a) FROM t", function("setseed")},
        ParseCase{"SELECT a FROM t ORDER BY setseed(0.1)", function("setseed")},
        // Several: the first of the list is named.
        ParseCase{"SELECT setseed(0.1), write_log('x')", function("write_log")},
        ParseCase{"SELECT 1; SELECT 2", "Multiple statements are not allowed"},
        // The statement that runs puts this after CREATE TABLE ... AS, where it parses.
        ParseCase{"SELECT setseed(0.1) WITH DATA", "Query must be a SELECT statement"},
        ParseCase{"SELECT 1 WITH NO DATA;", "Query must be a SELECT statement"},
        ParseCase{std::string("SELECT 1\0; garbage", 19), "Query cannot contain a NUL character"},
        ParseCase{std::string("SELECT 1\0 + 1", 12), "Query cannot contain a NUL character"},
        // Read-only SQL of every shape passes.
        ParseCase{"SELECT a FROM parquet_table QUALIFY row_number() OVER (PARTITION BY a ORDER BY b) = 1", ""},
        ParseCase{"SELECT list_transform([1, 2], x -> x + 1), list_filter([1], lambda y: y > 0)", ""},
        ParseCase{"SELECT COLUMNS('a.*'), COLUMNS(c -> c LIKE 'b%') FROM parquet_table", ""},
        ParseCase{"SELECT * EXCLUDE (a) FROM parquet_table", ""},
        ParseCase{"SELECT unnest([1, 2, 3]), unnest({'a': 1})", ""},
        ParseCase{"SELECT * FROM t ASOF JOIN u ON t.a = u.a AND t.ts >= u.ts", ""},
        ParseCase{"SELECT * FROM read_csv('/tmp/x.csv')", ""},
        ParseCase{"SELECT query, t.checkpoint, 'setseed(1)' FROM t", ""},
        ParseCase{"SELECT 1 ;  ", ""},
        // A syntax error is left to the run, which reports DuckDB's message.
        ParseCase{"SELECT * FROM parquet_table WHERE", ""}),
    test::NameBy<&ParseCase::sql>{});

std::string times(std::size_t n, const std::string& unit) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += unit;
  return s;
}

const std::string kRun = "Too many operators or comment markers in a row";

// Runs of operator characters cost DuckDB's scanner the square or the cube of
// their length when they hold many tokens: those are refused before DuckDB
// sees them, wherever its scanner reads them as code or as a block comment,
// and left alone where they are the content of a string, a name or a comment.
INSTANTIATE_TEST_SUITE_P(
    Runs, ParseCheck,
    ::testing::Values(
        ParseCase{"SELECT 1 " + times(20000, "/*"), kRun},
        ParseCase{"SELECT 1 " + times(8000, "*/"), kRun},
        ParseCase{"SELECT 1 " + times(2000, "+") + " 1", kRun},
        ParseCase{"SELECT 1 " + times(17, "+") + " 1", kRun},
        ParseCase{"SELECT 1 " + times(16, "+") + " 1", ""},
        ParseCase{"SELECT 1 " + times(40, "-+") + " 1", kRun},
        ParseCase{"SELECT 1 " + times(40, "**/") + " 1", kRun},
        ParseCase{"SELECT 1 /* " + times(40, "/*") + " */", kRun},
        ParseCase{"SELECT 1 /* note */ " + times(40, "=+") + "1", ""},
        // Content, or one token however long.
        ParseCase{"SELECT 1 /" + times(200, "*") + "/", ""},
        ParseCase{"SELECT 1 /* " + times(200, "+") + " */", ""},
        ParseCase{"SELECT 1 -- " + times(200, "/*") + "\nFROM t", ""},
        ParseCase{"SELECT '" + times(200, "/*") + "'", ""},
        ParseCase{"SELECT 'it''s " + times(200, "+") + "'", ""},
        ParseCase{"SELECT \"" + times(200, "+") + "\"", ""},
        ParseCase{"SELECT $$" + times(200, "+") + "$$, $q$ $x$ " + times(200, "+") + " $q$", ""},
        ParseCase{"SELECT 1 " + times(200, "=") + " 1", ""},
        // Backslashes escape only in an E string, which a string after a line
        // break continues; "$" before E'...' stands alone.
        ParseCase{"SELECT E'\\'" + times(200, "+") + "'", ""},
        ParseCase{"SELECT 1e'\\'" + times(200, "+") + "'", ""},
        ParseCase{"SELECT $e'\\'" + times(200, "+") + "'", ""},
        ParseCase{"SELECT E'a' -- x\n'\\'" + times(200, "+") + "'", ""},
        ParseCase{"SELECT 'a\\' " + times(200, "+") + " 1", kRun},
        ParseCase{"SELECT xe'\\' " + times(200, "+") + " 1", kRun},
        ParseCase{"SELECT 1 <> -1, 2 *-1, [1] @> [1], a->>'k', 1 /* a */ + /* b */ 2 FROM t", ""}),
    test::NameBy<&ParseCase::sql>{});

TEST(StatementText, TrimsWhiteSpaceThenEveryTrailingSemicolon) {
  // The ideographic space shows that trimming covers Unicode white space. It has to come before
  // the semicolons are removed, or the blank and line break behind them would hide them.
  EXPECT_EQ(statement_text("\u3000 SELECT 1;; \n"), "SELECT 1");
  // White space is not trimmed a second time, so the blank before the semicolon stays in the
  // result.
  EXPECT_EQ(statement_text("SELECT 1 ;"), "SELECT 1 ");
  // A text of nothing but semicolons becomes empty, so callers have to expect an empty statement.
  EXPECT_EQ(statement_text(";;"), "");
}

}  // namespace
}  // namespace lumvale
