#include <csignal>

#include "startup/run.h"

namespace lumvale {
void main() { lumvale_lib::run(); }
}  // namespace lumvale

int main() {
  // A closed pipe on standard output or error must not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  lumvale::main();
}
