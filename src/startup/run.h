#pragma once

namespace lumvale_lib {

// Starts the program; the process ends inside the window's event loop or in
// a start-up failure, never by returning.
[[noreturn]] void run();

}  // namespace lumvale_lib
