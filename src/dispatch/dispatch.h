#pragma once
// The one handler of the page's own commands.

#include "shell/app_builder.h"

namespace lumvale {

// Answers the call and returns true, or returns false without answering when
// the name is none of ours.
bool dispatch_command(shell::Invoke& call);

// Returns to the system the memory that DuckDB and the C library keep free
// after a command: the result's blocks, the reply's buffer.
void hand_back_memory() noexcept;

}  // namespace lumvale
