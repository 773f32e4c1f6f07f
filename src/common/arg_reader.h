#pragma once
// Reads the arguments of a call from the JSON object the page sent, one key at
// a time. Both the program's commands and the shell's own services read
// through it; each words a refusal in its own way, so a refusal is a value
// that says what was wrong rather than a finished text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/expected.h"

namespace lumvale::args {

using Json = nlohmann::ordered_json;

struct Refusal {
  enum class Kind {
    Missing,     // the key is absent, or the arguments are no object at all
    WrongType,   // the value is of another JSON type
    WrongValue,  // the right type, but a value outside the range
  };
  Kind kind;
  std::string key;
  std::string found;     // how the received value is named; empty when missing
  std::string expected;  // what was wanted, as "a string" or "u64"
};

template <class T>
using Read = Expected<T, Refusal>;

// How a refusal names the JSON value it received.
std::string describe(const Json& v);

class Reader {
 public:
  // `args` may be any JSON value: keys of anything but an object are missing.
  explicit Reader(const Json& args) : args_(args) {}

  // Required keys.
  Read<const Json*> value(std::string_view key) const;
  Read<std::string> text(std::string_view key) const;
  // Only a JSON unsigned integer: nlohmann would wrap -1 and cut 1.5 to 1.
  Read<std::uint64_t> unsigned_integer(std::string_view key) const;
  Read<std::vector<std::string>> texts(std::string_view key) const;

  // Optional keys: absent and null both read as nothing.
  Read<std::optional<bool>> optional_flag(std::string_view key) const;
  Read<std::optional<std::string>> optional_text(std::string_view key) const;
  // The array itself, or null when absent.
  Read<const Json*> optional_list(std::string_view key) const;

 private:
  const Json* find(std::string_view key) const;

  const Json& args_;
};

}  // namespace lumvale::args
