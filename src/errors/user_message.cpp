#include "errors/user_message.h"

#include <cstdio>

namespace lumvale {

std::string to_user_message(const AppError& error) {
  std::string line;
  line.reserve(error.message.size() + 9);
  line.append("[ERROR] ").append(error.message).append("\n");
  // One write, so that the line is never interleaved with another; a closed
  // stream changes nothing about the reply.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return error.user_message;
}

}  // namespace lumvale
