/*
 * Compares column statistics with exact JSON for many column types. Each test writes a Parquet
 * file from a SELECT, then asks for the figures of one column, by command or by calling the
 * statistics function on a connection. One table runs through three tests, so the same reply must
 * come out before the file is described, after it, and from the direct call. A second table holds
 * columns for which the combined statement fails, and the last test covers names that are not
 * columns.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "db/statement.h"
#include "db/sql_text.h"
#include "replies/to_json.h"
#include "state/app_state.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/recording_responder.h"

namespace lumvale {
namespace {

using test::Backend;
using test::TempDir;

// The select both fills the file and names the test. As the reply is compared as text, the order
// of its keys and the way numbers are written count too.
struct StatsCase {
  std::string select;  // the file's rows
  std::string column;
  std::string reply;   // exact JSON
};

void PrintTo(const StatsCase& c, std::ostream* os) {
  test::print_fields(os, "select", c.select, "column", c.column, "reply", c.reply);
}

class Statistics : public ::testing::TestWithParam<StatsCase> {};

// The file is new to this backend, so the command works without an earlier description. A figure
// that cannot be computed must come back as null without failing the call.
TEST_P(Statistics, FillEachFigureOnItsOwn) {
  TempDir dir;
  const std::string path = dir.file("s.parquet");
  test::write_parquet(path, GetParam().select);
  Backend backend;
  ::testing::internal::CaptureStderr();
  // Both strings are dumped as JSON, which escapes names with quotes in them, such as say "hi" in
  // the table.
  auto a = backend.call("get_column_statistics", "{\"filePath\":" + nlohmann::ordered_json(path).dump() +
                                                     ",\"columnName\":" +
                                                     nlohmann::ordered_json(GetParam().column).dump() + "}");
  // Missing figures, like the mean of an INTERVAL column, are normal and must leave no error in
  // the log.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(a->json, GetParam().reply);
}

std::string stats_args(const std::string& path, const std::string& column) {
  return "{\"filePath\":" + nlohmann::ordered_json(path).dump() +
         ",\"columnName\":" + nlohmann::ordered_json(column).dump() + "}";
}

// Once the file was described, the figures are read straight from it: the
// same figures as through the view.
TEST_P(Statistics, AreTheSameReadStraightFromTheDescribedFile) {
  TempDir dir;
  const std::string path = dir.file("s.parquet");
  test::write_parquet(path, GetParam().select);
  Backend backend;
  // Describes the file first, which is what sets this test apart from the one above. Only its
  // success matters here; the reply itself is not compared.
  ASSERT_TRUE(backend.call("get_parquet_info", stats_args(path, ""))->ok);
  auto a = backend.call("get_column_statistics", stats_args(path, GetParam().column));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(a->json, GetParam().reply);
}

TEST_P(Statistics, AreTheSameOneStatementPerFigure) {
  TempDir dir;
  const std::string path = dir.file("s.parquet");
  test::write_parquet(path, GetParam().select);
  AppState state;
  // Leaves out the command and calls the statistics function on the connection that AppState gives
  // for the path.
  auto r = state.with_connection(path, [&](const db::InMemoryDatabase& database) {
    // The column goes in twice: as the plain name, and quoted as an identifier for use inside SQL.
    return column_statistics_body(database, GetParam().column, quote_identifier(GetParam().column), "");
  });
  ASSERT_TRUE(r) << r.error().message;
  // The result is still a struct at this point, so it is turned into JSON here to be held against
  // the same text.
  EXPECT_EQ(to_json(*r), GetParam().reply);
}

// unique_count takes NULL as a value: 1, 2, NULL, 2, 3 gives 4, and three NULLs give 1. Mean and
// deviation skip NULL: 8 / 4 = 2, and the sample deviation is sqrt(2 / 3) = 0.816, which is null
// for a single row. 10000 distinct values are counted, 10001 are not. Text sorts as text, so v9999
// is the maximum. The median of 1.25 and 1.50 keeps the two decimals of its type and becomes 1.37,
// while the mean is 1.375.
INSTANTIATE_TEST_SUITE_P(
    Table, Statistics,
    ::testing::Values(
        StatsCase{"SELECT * FROM (VALUES (1), (2), (NULL), (2), (3)) t(n)", "n",
                  R"({"column_name":"n","data_type":"INTEGER","total_count":5,"null_count":1,"unique_count":4,)"
                  R"("min_value":"1","max_value":"3","mean":2,"median":2,"std_dev":0.816496580927726})"},
        StatsCase{"SELECT range::INTEGER AS n FROM range(10000)", "n",
                  R"({"column_name":"n","data_type":"INTEGER","total_count":10000,"null_count":0,"unique_count":10000,)"
                  R"("min_value":"0","max_value":"9999","mean":4999.5,"median":4999.5,"std_dev":2886.8956799071675})"},
        // One distinct value too many: no count at all.
        StatsCase{"SELECT 'v' || range AS s FROM range(10001)", "s",
                  R"({"column_name":"s","data_type":"VARCHAR","total_count":10001,"null_count":0,"unique_count":null,)"
                  R"("min_value":"v0","max_value":"v9999","mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT 42::BIGINT AS one", "one",
                  R"({"column_name":"one","data_type":"BIGINT","total_count":1,"null_count":0,"unique_count":1,)"
                  R"("min_value":"42","max_value":"42","mean":42,"median":42,"std_dev":null})"},
        StatsCase{"SELECT 1.5::DOUBLE AS d WHERE false", "d",
                  R"({"column_name":"d","data_type":"DOUBLE","total_count":0,"null_count":0,"unique_count":0,)"
                  R"("min_value":null,"max_value":null,"mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT NULL::VARCHAR AS v FROM range(3)", "v",
                  R"({"column_name":"v","data_type":"VARCHAR","total_count":3,"null_count":3,"unique_count":1,)"
                  R"("min_value":null,"max_value":null,"mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT * FROM (VALUES (1.25::DECIMAL(4,2)), (1.50)) t(d)", "d",
                  R"j({"column_name":"d","data_type":"DECIMAL(4,2)","total_count":2,"null_count":0,"unique_count":2,)j"
                  R"("min_value":"1.25","max_value":"1.50","mean":1.375,"median":1.37,"std_dev":0.1767766952966369})"},
        StatsCase{"SELECT * FROM (VALUES (1.25::DECIMAL(38,2)), (1.50)) t(d)", "d",
                  R"j({"column_name":"d","data_type":"DECIMAL(38,2)","total_count":2,"null_count":0,"unique_count":2,)j"
                  R"("min_value":"1.25","max_value":"1.50","mean":1.375,"median":1.37,"std_dev":0.1767766952966369})"},
        // INTERVAL passes the textual numeric test; its figures cannot be read.
        StatsCase{"SELECT * FROM (VALUES (INTERVAL 1 DAY), (INTERVAL 3 DAY)) t(i)", "i",
                  R"({"column_name":"i","data_type":"INTERVAL","total_count":2,"null_count":0,"unique_count":2,)"
                  R"("min_value":"1 day","max_value":"3 days","mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT * FROM (VALUES ([1, 2]), ([3])) t(l)", "l",
                  R"({"column_name":"l","data_type":"INTEGER[]","total_count":2,"null_count":0,"unique_count":2,)"
                  R"("min_value":"[1, 2]","max_value":"[3]","mean":null,"median":null,"std_dev":null})"},
        // A mean that is not finite goes as null, like one that is absent.
        StatsCase{"SELECT * FROM (VALUES (1.0::DOUBLE), ('inf'::DOUBLE), (2.0)) t(d)", "d",
                  R"({"column_name":"d","data_type":"DOUBLE","total_count":3,"null_count":0,"unique_count":3,)"
                  R"("min_value":"1.0","max_value":"inf","mean":null,"median":2,"std_dev":null})"},
        StatsCase{"SELECT 'b' AS \"o'clock\" UNION ALL SELECT 'a'", "o'clock",
                  R"({"column_name":"o'clock","data_type":"VARCHAR","total_count":2,"null_count":0,"unique_count":2,)"
                  R"("min_value":"a","max_value":"b","mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT 1.5::FLOAT AS \"say \"\"hi\"\"\"", "say \"hi\"",
                  R"({"column_name":"say \"hi\"","data_type":"FLOAT","total_count":1,"null_count":0,"unique_count":1,)"
                  R"("min_value":"1.5","max_value":"1.5","mean":1.5,"median":1.5,"std_dev":null})"},
        StatsCase{"SELECT TIMESTAMP '2024-01-01 10:00:00' AS ts", "ts",
                  R"({"column_name":"ts","data_type":"TIMESTAMP","total_count":1,"null_count":0,"unique_count":1,)"
                  R"("min_value":"2024-01-01 10:00:00","max_value":"2024-01-01 10:00:00","mean":null,"median":null,"std_dev":null})"}),
    test::NameBy<&StatsCase::select>{});

// Columns where some figure cannot be computed, so the one statement for all
// of them fails: each figure then fails or succeeds alone.
class StatisticsFallBack : public ::testing::TestWithParam<StatsCase> {};

// First proves that the combined statement fails for this column, then checks that the command
// still fills in all the figures that can be computed.
TEST_P(StatisticsFallBack, LeavesOnlyTheFailingFiguresEmpty) {
  TempDir dir;
  const std::string path = dir.file("s.parquet");
  test::write_parquet(path, GetParam().select);
  Backend backend;
  // The same AppState that the backend's commands use, so the checks below run on the connection
  // the command will work with.
  auto& state = *backend.registry.find<AppState>();
  const std::string quoted = quote_identifier(GetParam().column);
  // The two sources a statement can read: the view, and the file itself through parquet_scan. The
  // path is placed inside single quotes there, so it is first escaped as a literal.
  for (const std::string& relation :
       {std::string("parquet_table"), "parquet_scan('" + parquet_scan_literal(path) + "')"}) {
    auto combined = state.with_connection(path, [&](const db::InMemoryDatabase& database) {
      return FirstRow::of(database, combined_statistics_sql(quoted, relation, true));
    });
    // Guards the test itself. If DuckDB came to accept this statement, the replies below could be
    // right without the figures ever being computed one by one.
    ASSERT_FALSE(combined) << "the case must fail as one statement over " << relation;
  }
  // The order matters: a description stays with this backend, so the call without one has to come
  // first.
  for (const bool described : {false, true}) {
    if (described) {
      ASSERT_TRUE(backend.call("get_parquet_info", stats_args(path, ""))->ok);
    }
    ::testing::internal::CaptureStderr();
    auto a = backend.call("get_column_statistics", stats_args(path, GetParam().column));
    // The failed combined attempt must stay out of the log as well. Reading the capture also ends
    // it, which the second pass needs because GoogleTest allows one capture of stderr at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->ok);
    EXPECT_EQ(a->json, GetParam().reply) << (described ? "after the file was described" : "first call");
  }
}

// Each type name contains INTEGER although the values are lists, structs or maps. Only mean,
// median and std_dev are null; the counts, minimum and maximum must survive. In the list case
// unique_count is 3: two lists and the NULL.
INSTANTIATE_TEST_SUITE_P(
    Table, StatisticsFallBack,
    ::testing::Values(
        // Numeric by its name; no mean or median of a list.
        StatsCase{"SELECT * FROM (VALUES ([1, 2]), ([3]), (NULL)) t(l)", "l",
                  R"({"column_name":"l","data_type":"INTEGER[]","total_count":3,"null_count":1,"unique_count":3,)"
                  R"("min_value":"[1, 2]","max_value":"[3]","mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT {'a': range::INTEGER} AS s FROM range(3)", "s",
                  R"j({"column_name":"s","data_type":"STRUCT(a INTEGER)","total_count":3,"null_count":0,"unique_count":3,)j"
                  R"("min_value":"{'a': 0}","max_value":"{'a': 2}","mean":null,"median":null,"std_dev":null})"},
        StatsCase{"SELECT MAP {range::INTEGER: 'x'} AS m FROM range(2)", "m",
                  R"j({"column_name":"m","data_type":"MAP(INTEGER, VARCHAR)","total_count":2,"null_count":0,"unique_count":2,)j"
                  R"("min_value":"{0=x}","max_value":"{1=x}","mean":null,"median":null,"std_dev":null})"}),
    test::NameBy<&StatsCase::select>{});

// The details go to stderr, while the caller gets a general message that names neither the column
// nor the cause.
TEST(StatisticsFailure, ANameThatIsNoColumnIsNotFound) {
  TempDir dir;
  const std::string path = dir.file("s.parquet");
  test::write_parquet(path, "SELECT 1 AS n");
  Backend backend;
  // "N" checks that case matters here, although DuckDB itself ignores it in identifiers. The name
  // with single quotes would turn into a condition that is true for every row if it were put into
  // an SQL string unescaped; it has to be compared as plain text and found missing.
  for (const std::string name : {"N", "missing", "n' OR '1'='1", ""}) {
    ::testing::internal::CaptureStderr();
    auto a = backend.call("get_column_statistics", "{\"filePath\":" + nlohmann::ordered_json(path).dump() +
                                                       ",\"columnName\":" + nlohmann::ordered_json(name).dump() + "}");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ERROR] Database error: Invalid parameter name: Column '" + name + "' not found\n");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->ok);
    // The reply to a failed call is a JSON string, so the quotes around the message are part of
    // it.
    EXPECT_EQ(a->json, "\"An internal error occurred. Please try again or restart the application.\"");
  }
  // The file stays loaded for the next call.
  EXPECT_EQ(backend.call("get_current_file")->json, nlohmann::ordered_json(path).dump());
}

}  // namespace
}  // namespace lumvale
