#pragma once
// Reads a command's arguments from the page's payload, one key at a time, and
// words a refusal the way the shell answers it.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/app_builder.h"
#include "utils/expected.h"

namespace lumvale {

class CommandArgs {
 public:
  CommandArgs(std::string_view command, const shell::Payload& payload)
      : command_(command), payload_(payload) {}

  // The error value is the whole text of the refusal.
  Expected<std::string, std::string> text(std::string_view key) const;
  Expected<std::uint64_t, std::string> unsigned_integer(std::string_view key) const;

 private:
  Expected<const nlohmann::ordered_json*, std::string> lookup(std::string_view key) const;
  std::string refusal(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const shell::Payload& payload_;
};

// How a refusal names the JSON value it received.
std::string describe_json_value(const nlohmann::ordered_json& v);

}  // namespace lumvale
