#pragma once
// The one handler of the page's own commands.

#include "shell/app_builder.h"

namespace lumvale {

// Answers the call and returns true, or returns false without answering when
// the name is none of ours.
bool dispatch_command(shell::Invoke& call);

}  // namespace lumvale
