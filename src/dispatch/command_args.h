#pragma once
// Reads a command's arguments from the page's payload through the shared
// reader, and words a refusal the way the page has always received it.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/app_builder.h"
#include "common/expected.h"

namespace lumvale {

class CommandArgs {
 public:
  CommandArgs(std::string_view command, const shell::Payload& payload)
      : command_(command), payload_(payload) {}

  // The error value is the whole text of the refusal.
  Expected<std::string, std::string> text(std::string_view key) const;
  Expected<std::uint64_t, std::string> unsigned_integer(std::string_view key) const;

 private:
  template <class T, class Read>
  Expected<T, std::string> read(std::string_view key, Read get) const;
  std::string refusal(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const shell::Payload& payload_;
};

}  // namespace lumvale
