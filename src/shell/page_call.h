#pragma once
// One call of the page as it reaches native code: a JSON text naming a command
// and its arguments. Reading it and handing it on need no display, so every
// step can be tested and fuzzed on its own.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/app_builder.h"
#include "common/expected.h"

namespace lumvale::shell {

// How deeply a call may nest arrays and objects, the call's own object
// included. The page's deepest call nests a handful of levels; copying,
// comparing or writing a JSON value recurses once per level, so without a
// bound a long enough text ends the process on a stack overflow.
inline constexpr std::size_t kMaxCallDepth = 256;

struct PageCall {
  std::string command;
  nlohmann::ordered_json args;  // null when the call sent none
};

// The deepest nesting of arrays and objects in `text`, counted without
// parsing or recursion; brackets inside strings do not count. Exact for JSON,
// and never below what a parser builds from the valid start of other text.
std::size_t nesting_depth(std::string_view text);

// The call written in `text`, or the shell's refusal. Too deep a text is
// refused before it is parsed.
Expected<PageCall, std::string> read_page_call(std::string_view text);

// Hands a call of the program's own commands to `handler`. The shell answers
// itself when the handler declines the name or throws.
void answer_command(const InvokeHandler& handler, const StateRegistry& state, std::string_view command,
                    const Payload& payload, Responder& responder);

}  // namespace lumvale::shell
