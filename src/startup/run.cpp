#include "startup/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "shell/app_builder.h"
#include "common/unicode.h"

namespace {

// glibc hands argc and argv to every initializer in .init_array, so the
// arguments are known without threading them through main.
int g_argc = 0;
char** g_argv = nullptr;

void capture_args(int argc, char** argv, char**) {
  g_argc = argc;
  g_argv = argv;
}

__attribute__((section(".init_array"), used)) void (*capture_args_entry)(int, char**, char**) =
    capture_args;

std::vector<std::string> process_args() {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(g_argc));
  // Names that are not UTF-8 are kept with replacement characters.
  for (int i = 0; i < g_argc; ++i) args.push_back(lumvale::unicode::sanitize_utf8(g_argv[i]));
  return args;
}

}  // namespace

namespace lumvale_lib {

void run() {
  int status = 0;
  {
    // The builder owns the shared state: dropping it closes the loaded file's
    // database, which removes its private spill folder.
    auto builder = lumvale::shell::make_app_builder();
    status = lumvale::start(process_args(), *builder, lumvale::StartupHooks{}, stdout, stderr);
  }
  std::exit(status);
}

}  // namespace lumvale_lib
