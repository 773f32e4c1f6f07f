/*
 * Turns a JSON text from the page into a command with arguments, then runs the program's handler
 * on it. Reading failures come back as a value, since no call exists yet to answer, while failures
 * of the handler go to the responder as a rejection.
 */
#include "shell/page_call.h"

#include <cstdio>

#include "common/json_writer.h"

namespace lumvale::shell {

// One pass with a counter and a string flag: `{"a":[1,"]"]}` gives 2, because the quoted bracket
// is skipped.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        // A stray closer must not wrap the unsigned depth, which would make the next maximum huge
        // or zero.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

Expected<PageCall, std::string> read_page_call(std::string_view text) {
  if (nesting_depth(text) > kMaxCallDepth) {
    return unexpected("a call must not nest arrays and objects more than " + std::to_string(kMaxCallDepth) +
                      " deep");
  }
  // With exceptions switched off, malformed text yields a discarded value, which the next line
  // turns into the same refusal as a non-object.
  auto message = nlohmann::ordered_json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return unexpected(std::string("a call must name its command"));
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return unexpected(std::string("a call must name its command"));
  PageCall call{std::move(cmd->get_ref<std::string&>()), nullptr};
  auto args = message.find("args");
  if (args != message.end()) call.args = std::move(*args);
  return call;
}

void answer_command(const InvokeHandler& handler, const StateRegistry& state, std::string_view command,
                    const Payload& payload, Responder& responder) {
  Invoke call{command, payload, responder, state};
  bool handled = false;
  try {
    // An empty handler counts as declining the command.
    handled = handler && handler(call);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumvale shell: command %.*s failed: %s\n", static_cast<int>(command.size()),
                 command.data(), e.what());
    responder.reject(json::string_value("the command failed inside the program"));
    return;
  }
  if (!handled) responder.reject(json::string_value(command_not_found(command)));
}

}  // namespace lumvale::shell
