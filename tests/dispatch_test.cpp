/*
 * Sends commands through a Backend fixture the way the page would, as a name plus raw JSON
 * arguments, and compares the exact reply text. An empty result means the name was not recognised;
 * otherwise the answer holds a success flag, a count and the JSON value. What reaches standard
 * error matters too: a refused argument logs nothing, while a command that ran and failed logs one
 * line. Tests about the pending or current file make several calls on one Backend, because the
 * state left by one call decides the next answer. The closing test reads CommandArgs directly,
 * without a Backend.
 */
#include <gtest/gtest.h>

#include "dispatch/command_args.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/recording_responder.h"

namespace lumvale {
namespace {

using test::Backend;

struct RefusalCase {
  std::string command;
  std::string args;  // raw JSON text as the page would send it
  std::string reply;  // the exact JSON error value
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as RefusalCase; without it a failing case would be shown as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  test::print_fields(os, "command", c.command, "args", c.args, "reply", c.reply);
}

class ArgumentRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ArgumentRefusals, AnswerTheFrameAndRunNothing) {
  Backend backend;
  ::testing::internal::CaptureStderr();
  auto answer = backend.call(GetParam().command, GetParam().args);
  // The capture ends before the first ASSERT, which returns from the test when it fails. A capture
  // left open would make the next CaptureStderr abort the whole run.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->count, 1);
  EXPECT_EQ(answer->json, GetParam().reply);
  EXPECT_EQ(backend.call("get_current_file")->json, "null");  // nothing was loaded
}

// Replies are compared whole, so any change of wording shows up here. The row with only an offset
// lacks both filePath and limit, yet the reply names filePath, which pins the order in which
// arguments are read. Numbers are judged by how they are written: 100.0 and 1e3 are refused as
// floating point although their values are whole. 18446744073709551616 is 2^64, one more than a
// u64 holds, so the parser turns it into a double and the reply calls it floating point.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentRefusals,
    ::testing::Values(
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":10})",
                    R"("invalid args `offset` for command `get_parquet_preview`: command get_parquet_preview missing required key offset")"},
        RefusalCase{"get_parquet_preview", R"({"offset":1})",
                    R"("invalid args `filePath` for command `get_parquet_preview`: command get_parquet_preview missing required key filePath")"},
        RefusalCase{"get_parquet_info", R"({"file_path":"/x.parquet"})",
                    R"("invalid args `filePath` for command `get_parquet_info`: command get_parquet_info missing required key filePath")"},
        RefusalCase{"get_parquet_info", R"(["/x.parquet"])",
                    R"("invalid args `filePath` for command `get_parquet_info`: command get_parquet_info missing required key filePath")"},
        RefusalCase{"get_parquet_info", R"({"filePath":null})",
                    R"("invalid args `filePath` for command `get_parquet_info`: invalid type: null, expected a string")"},
        RefusalCase{"get_parquet_info", R"({"filePath":7})",
                    R"("invalid args `filePath` for command `get_parquet_info`: invalid type: integer `7`, expected a string")"},
        RefusalCase{"run_query", R"({"filePath":"/x.parquet","sql":["SELECT 1"]})",
                    R"("invalid args `sql` for command `run_query`: invalid type: sequence, expected a string")"},
        RefusalCase{"get_column_statistics", R"({"filePath":"/x.parquet","columnName":{}})",
                    R"("invalid args `columnName` for command `get_column_statistics`: invalid type: map, expected a string")"},
        RefusalCase{"get_column_statistics", R"({"filePath":true,"columnName":"a"})",
                    R"("invalid args `filePath` for command `get_column_statistics`: invalid type: boolean `true`, expected a string")"},
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":-1,"offset":0})",
                    R"("invalid args `limit` for command `get_parquet_preview`: invalid value: integer `-1`, expected u64")"},
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":2.5,"offset":0})",
                    R"("invalid args `limit` for command `get_parquet_preview`: invalid type: floating point `2.5`, expected u64")"},
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":100.0,"offset":0})",
                    R"("invalid args `limit` for command `get_parquet_preview`: invalid type: floating point `100.0`, expected u64")"},
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":1e3,"offset":0})",
                    R"("invalid args `limit` for command `get_parquet_preview`: invalid type: floating point `1000.0`, expected u64")"},
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":"100","offset":0})",
                    R"("invalid args `limit` for command `get_parquet_preview`: invalid type: string \"100\", expected u64")"},
        RefusalCase{"get_parquet_preview", R"({"filePath":"/x.parquet","limit":1,"offset":18446744073709551616})",
                    R"("invalid args `offset` for command `get_parquet_preview`: invalid type: floating point `1.8446744073709552e+19`, expected u64")"}),
    (test::NameBy<&RefusalCase::command, &RefusalCase::args>{}));

// Names must match exactly: a change of case, a shortened name or a space at either end gives no
// answer at all, rather than an error reply.
TEST(Dispatch, UnknownNamesAreLeftToTheShell) {
  Backend backend;
  ::testing::internal::CaptureStderr();
  for (const char* name : {"Run_Query", "get_parquet", "run_query ", " run_query", "", "plugin:fs|stat"}) {
    EXPECT_EQ(backend.call(name), std::nullopt) << name;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Dispatch, ABytesPayloadIsRefusedForKeyedArguments) {
  Backend backend;
  auto answer = backend.call_with("get_parquet_info", shell::Payload{shell::BytesPayload{{1, 2}}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->json,
            R"("invalid args `filePath` for command `get_parquet_info`: command get_parquet_info expected a value for key filePath but the IPC call used a bytes payload")");
  // Commands without arguments never look at the payload.
  EXPECT_EQ(backend.call_with("get_current_file", shell::Payload{shell::BytesPayload{}})->json, "null");
}

TEST(Dispatch, PendingFileIsHandedOutOnce) {
  // The quotes in the name check that the reply is escaped as a JSON string.
  Backend with_path(std::string("data \"1\".pq"));
  // The arguments are a list this command has no use for, and they must not stop it from
  // answering.
  EXPECT_EQ(with_path.call("get_pending_file", "[1,2]")->json, R"("data \"1\".pq")");
  EXPECT_EQ(with_path.call("get_pending_file")->json, "null");
  EXPECT_EQ(with_path.call("get_pending_file")->json, "null");

  Backend without;
  EXPECT_EQ(without.call("get_pending_file")->json, "null");
}

TEST(Dispatch, CurrentFileAndClearCache) {
  test::TempDir dir;
  const std::string path = dir.file("a.parquet");
  test::write_parquet(path, "SELECT 1 AS x");
  Backend backend;

  ::testing::internal::CaptureStderr();
  // Clearing with nothing loaded still succeeds, and null is accepted as the arguments.
  EXPECT_EQ(backend.call("clear_cache", "null")->json, "null");
  EXPECT_EQ(backend.call("get_current_file")->json, "null");
  // Called for its side effect: a successful read makes this path the current file, which the next
  // call reports.
  backend.call("get_parquet_info", R"({"filePath":")" + path + R"("})");
  auto current = backend.call("get_current_file");
  EXPECT_TRUE(current->ok);
  EXPECT_EQ(current->json, "\"" + path + "\"");
  // Clearing the cache also forgets the current file, so the following call answers null again.
  EXPECT_EQ(backend.call("clear_cache")->json, "null");
  EXPECT_EQ(backend.call("get_current_file")->json, "null");
  ::testing::internal::GetCapturedStderr();
}

TEST(Dispatch, AFailedCommandAnswersTheSentenceAndLogsOneLine) {
  Backend backend;
  ::testing::internal::CaptureStderr();
  auto answer = backend.call("get_parquet_info", R"({"filePath":""})");
  // The log keeps the technical cause with the path, here empty, hence the space before the
  // newline; the page gets only the friendly sentence.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ERROR] File not found: \n");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->json,
            R"("The selected file could not be found. Please check if the file exists and try again.")");
}

TEST(Dispatch, UnknownKeysAreIgnored) {
  Backend backend;
  ::testing::internal::CaptureStderr();
  auto answer = backend.call("get_parquet_info", R"({"filePath":"/no/such.parquet","extra":[1,{"a":null}]})");
  // This log line proves the extra key was accepted: the command got as far as looking for the
  // file, whereas refused arguments log nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ERROR] File not found: /no/such.parquet\n");
  EXPECT_FALSE(answer->ok);
}

}  // namespace
}  // namespace lumvale

namespace lumvale {
namespace {

TEST(CommandArgs, UnsignedIntegersPassUnchanged) {
  // 9223372036854775808 is 2^63, one past the signed 64-bit maximum, and 18446744073709551615 is
  // 2^64 - 1, the largest u64. Both would come back altered if the value passed through a signed
  // integer or a double.
  for (const char* text : {"0", "1", "100", "9223372036854775808", "18446744073709551615"}) {
    const shell::Payload payload{nlohmann::ordered_json::parse(std::string(R"({"limit":)") + text + "}")};
    const CommandArgs args("get_parquet_preview", payload);
    auto v = args.unsigned_integer("limit");
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(std::to_string(*v), text);
  }
  // An empty string counts as a present value, not a missing key; turning it down is left to the
  // command itself.
  const shell::Payload empty_text{nlohmann::ordered_json::parse(R"({"filePath":""})")};
  EXPECT_EQ(CommandArgs("get_parquet_info", empty_text).text("filePath").value(), "");
}

}  // namespace
}  // namespace lumvale
