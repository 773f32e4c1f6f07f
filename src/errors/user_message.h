#pragma once

#include <string>

#include "errors/app_error.h"

namespace lumvale {

// Logs the technical message as one "[ERROR] " line on standard error and
// returns the sentence for the user.
std::string to_user_message(const AppError& error);

}  // namespace lumvale
