#pragma once
// Every failure of the backend: a technical message for standard error and a
// fixed sentence for the user.

#include <optional>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace lumvale {

struct AppError {
  std::string message;       // written to standard error, never shown
  std::string user_message;  // shown by the page
};

AppError database_error(std::string_view detail);
AppError invalid_format(std::string_view detail);
AppError file_not_found(std::string_view path);
AppError not_a_file(std::string_view path);
// No value: the path has no extension at all.
AppError invalid_extension(std::optional<std::string_view> ext);
AppError validation_error(std::string_view reason);

template <class T>
using AppResult = Expected<T, AppError>;

}  // namespace lumvale
