// Whatever text reaches the shell as a page call, it is answered exactly once
// with JSON, only a text within the nesting bound is parsed, and every such
// text naming its command is read. Besides the input itself, its first bytes
// wrap the rest in up to 65,280 levels, so short inputs nest deeply too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch/dispatch.h"
#include "state/pending_file.h"
#include "shell/page_call.h"
#include "state/app_state.h"

namespace {

using lumvale::shell::kMaxCallDepth;
using Json = nlohmann::ordered_json;

// What a parser that builds nothing finds in the text, to judge the entry by.
struct Shape final : nlohmann::json_sax<Json> {
  std::size_t depth = 0, deepest = 0;
  bool top_object = false;
  int cmd_keys = 0;
  bool next_is_cmd = false;
  bool cmd_is_string = false;
  std::string cmd;

  void value(bool is_string, const std::string* s = nullptr) {
    if (next_is_cmd) {
      cmd_is_string = is_string;
      if (s) cmd = *s;
    }
    next_is_cmd = false;
  }
  bool open(bool object) {
    value(false);
    if (depth == 0) top_object = object;
    if (++depth > deepest) deepest = depth;
    return true;
  }
  bool null() override { return value(false), true; }
  bool boolean(bool) override { return value(false), true; }
  bool number_integer(number_integer_t) override { return value(false), true; }
  bool number_unsigned(number_unsigned_t) override { return value(false), true; }
  bool number_float(number_float_t, const string_t&) override { return value(false), true; }
  bool string(string_t& s) override { return value(true, &s), true; }
  bool binary(binary_t&) override { return value(false), true; }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    if (depth == 1 && top_object && k == "cmd") {
      ++cmd_keys;
      next_is_cmd = true;
    }
    return true;
  }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

class OneAnswer final : public lumvale::shell::Responder {
 public:
  int answers = 0;
  void resolve(std::string json) override { check(json, false); }
  void reject(std::string json) override { check(json, true); }

 private:
  void check(const std::string& json, bool error) {
    ++answers;
    auto v = Json::parse(json, nullptr, false);
    if (v.is_discarded() || (error && !v.is_string())) std::abort();
  }
};

bool touches_files(std::string_view command) {
  return command == "get_parquet_info" || command == "get_parquet_preview" || command == "run_query" ||
         command == "get_column_statistics";
}

// The commands that never touch a file run through the real handler; the
// others only show that their arguments arrived.
bool handler(lumvale::shell::Invoke& call) {
  if (!touches_files(call.command)) return lumvale::dispatch_command(call);
  call.responder.resolve("null");
  return true;
}

void enter(const std::string& text) {
  static lumvale::shell::StateRegistry registry = [] {
    lumvale::shell::StateRegistry r;
    r.manage(std::make_shared<lumvale::AppState>());
    r.manage(std::make_shared<lumvale::PendingFile>(std::string("x.pq")));
    return r;
  }();

  Shape shape;
  const bool valid = Json::sax_parse(text, &shape);
  const bool well_formed_call = valid && shape.top_object && shape.cmd_keys == 1 && shape.cmd_is_string;

  OneAnswer responder;
  auto call = lumvale::shell::read_page_call(text);
  if (!call) {
    if (call.error().empty()) std::abort();
    if (valid && shape.deepest > kMaxCallDepth && call.error().find("more than 256 deep") == std::string::npos) {
      std::abort();
    }
    if (well_formed_call && shape.deepest <= kMaxCallDepth) std::abort();
    return;
  }
  if (!valid || shape.deepest > kMaxCallDepth || !shape.top_object || shape.cmd_keys == 0) std::abort();
  if (shape.cmd_keys == 1 && (!shape.cmd_is_string || call->command != shape.cmd)) std::abort();
  const lumvale::shell::Payload payload{std::move(call->args)};
  lumvale::shell::answer_command(handler, registry, call->command, payload, responder);
  if (responder.answers != 1) std::abort();
}

const char* const kCommands[] = {"get_current_file", "get_pending_file", "clear_cache", "run_query",
                                 "get_parquet_preview", "plugin:dialog|open", "nope", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  enter(text);
  if (size < 3) return 0;

  // Two bytes give the number of levels, spread over every order of magnitude
  // so that most runs stay quick; the third picks the command and which levels
  // are arrays rather than objects.
  const std::size_t levels = static_cast<std::size_t>(data[0]) << (data[1] % 9);
  const std::uint8_t pattern = data[2];
  std::string open, close;
  open.reserve(levels * 5);
  for (std::size_t i = 0; i < levels; ++i) {
    const bool array = (pattern >> (i % 5)) & 1;
    open += array ? "[" : "{\"a\":";
    close += array ? ']' : '}';
  }
  std::string wrapped = std::string("{\"cmd\":\"") + kCommands[pattern >> 5] + "\",\"args\":" + open;
  wrapped.append(text, 3, std::string::npos);
  wrapped.append(close.rbegin(), close.rend());
  wrapped += '}';
  enter(wrapped);
  return 0;
}
