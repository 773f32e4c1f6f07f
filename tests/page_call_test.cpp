// A call of the page from its JSON text to its answer, without a display:
// what is refused before parsing, what reaches the handler, and how the shell
// answers when the handler does not.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dispatch/dispatch.h"
#include "common/json_writer.h"
#include "shell/page_call.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/recording_responder.h"

namespace lumvale {
namespace {

using shell::read_page_call;

const std::string kTooDeep = "a call must not nest arrays and objects more than 256 deep";
const std::string kNoCommand = "a call must name its command";

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A call of get_current_file whose arguments nest `levels` arrays around 0.
std::string nested_call(std::size_t levels) {
  return R"({"cmd":"get_current_file","args":)" + repeat("[", levels) + "0" + repeat("]", levels) + "}";
}

struct ReadCase {
  std::string text;
  std::string refusal;  // empty when the call is read
  std::string args;     // the arguments as read, compact
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  test::print_fields(os, "text", c.text, "refusal", c.refusal, "args", c.args);
}

class ReadPageCall : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadPageCall, ReadsOrRefuses) {
  const ReadCase& c = GetParam();
  auto call = read_page_call(c.text);
  if (!c.refusal.empty()) {
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error(), c.refusal);
    return;
  }
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "get_current_file");
  EXPECT_EQ(call->args.dump(), c.args);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadPageCall,
    ::testing::Values(
        ReadCase{R"({"cmd":"get_current_file","args":{"filePath":"/a.parquet"}})", "", R"({"filePath":"/a.parquet"})"},
        ReadCase{R"({"args":[1],"cmd":"get_current_file"})", "", "[1]"},
        // no arguments at all read as null
        ReadCase{R"({"cmd":"get_current_file"})", "", "null"},
        // the call's own object is the first level
        ReadCase{nested_call(255), "", repeat("[", 255) + "0" + repeat("]", 255)},
        ReadCase{nested_call(256), kTooDeep, ""},
        ReadCase{nested_call(60000), kTooDeep, ""},
        ReadCase{R"({"cmd":"get_current_file","args":)" + repeat(R"({"a":)", 1000000) + "0" +
                     repeat("}", 1000000) + "}",
                 kTooDeep, ""},
        // refused for its depth before anything finds that it never closes
        ReadCase{repeat("[", 300), kTooDeep, ""},
        ReadCase{repeat("[{", 129), kTooDeep, ""},
        // brackets inside strings, after escaped quotes too, are text
        ReadCase{R"({"cmd":"get_current_file","args":")" + repeat("[{", 5000) + R"("})", "",
                 "\"" + repeat("[{", 5000) + "\""},
        ReadCase{R"({"cmd":"get_current_file","args":"\")" + repeat("[", 300) + R"("})", "",
                 R"("\")" + repeat("[", 300) + "\""},
        // an escaped backslash ends before the quote, which closes the string
        ReadCase{R"({"cmd":"get_current_file","args":["\\",)" + nested_call(300) + "]}", kTooDeep, ""},
        // closing brackets ahead of their openers do not lower the count below zero
        ReadCase{"]]]]]]" + nested_call(256), kTooDeep, ""},
        ReadCase{"", kNoCommand, ""}, ReadCase{"{", kNoCommand, ""},
        ReadCase{R"({"cmd":"get_current_file"} x)", kNoCommand, ""}, ReadCase{"[]", kNoCommand, ""},
        ReadCase{R"("get_current_file")", kNoCommand, ""}, ReadCase{R"({"args":{}})", kNoCommand, ""},
        ReadCase{R"({"cmd":1})", kNoCommand, ""}, ReadCase{R"({"cmd":null,"args":{}})", kNoCommand, ""}),
    test::NameBy<&ReadCase::text>{});

// The entry as the window uses it: text in, one answer out.
test::Answer enter(test::Backend& backend, const std::string& text) {
  test::RecordingResponder responder;
  auto call = read_page_call(text);
  if (!call) {
    responder.reject(json::string_value(call.error()));
    return responder.answer();
  }
  const shell::Payload payload{std::move(call->args)};
  shell::answer_command(dispatch_command, backend.registry, call->command, payload, responder);
  return responder.answer();
}

TEST(PageCallEntry, KeepsAnsweringAfterARefusedDeepCall) {
  test::Backend backend("/a.parquet");
  EXPECT_EQ(enter(backend, nested_call(200000)).json, json::string_value(kTooDeep));
  const test::Answer next = enter(backend, R"({"cmd":"get_pending_file","args":{}})");
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(next.json, R"("/a.parquet")");
  EXPECT_EQ(enter(backend, nested_call(255)).json, "null");
}

struct HandlerCase {
  std::string name;
  shell::InvokeHandler handler;
  std::string reply;   // the JSON error value
  std::string stderr_text;
};

void PrintTo(const HandlerCase& c, std::ostream* os) {
  test::print_fields(os, "name", c.name, "reply", c.reply, "stderr", c.stderr_text);
}

class AnswerCommand : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(AnswerCommand, TheShellAnswersWhatTheHandlerDoesNot) {
  test::Backend backend;
  test::RecordingResponder responder;
  const shell::Payload payload{nlohmann::ordered_json::object()};
  ::testing::internal::CaptureStderr();
  shell::answer_command(GetParam().handler, backend.registry, "some_command", payload, responder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().stderr_text);
  EXPECT_FALSE(responder.answer().ok);
  EXPECT_EQ(responder.answer().count, 1);
  EXPECT_EQ(responder.answer().json, GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerCommand,
    ::testing::Values(HandlerCase{"no_handler", nullptr, R"("Command some_command not found")", ""},
                      HandlerCase{"handler_declines", [](shell::Invoke&) { return false; },
                                  R"("Command some_command not found")", ""},
                      HandlerCase{"handler_throws", [](shell::Invoke&) -> bool { throw std::runtime_error("no memory"); },
                                  R"("the command failed inside the program")",
                                  "lumvale shell: command some_command failed: no memory\n"}),
    test::NameBy<&HandlerCase::name>{});

}  // namespace
}  // namespace lumvale
