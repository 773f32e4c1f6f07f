#pragma once
// The start-up sequence, with its system calls injectable for tests.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/app_configuration.h"
#include "shell/app_builder.h"

namespace lumvale {

// The arguments as a bracketed, quoted, escaped list.
std::string format_arg_list(const std::vector<std::string>& args);

// The first argument when its bytes end in ".parquet" or ".pq".
std::optional<std::string> pending_path_from(const std::vector<std::string>& args);

inline constexpr std::size_t kConfigStackSize = 8 * 1024 * 1024;
inline constexpr const char* kConfigThreadName = "build-gen-conf";

struct StartupHooks {
  std::function<AppConfiguration()> build = build_configuration;
  // Creates a thread as pthread_create does; an error number on failure.
  std::function<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)> create_thread;
};

// Runs `hooks.build` on a thread with an 8 MiB stack and waits for it. The
// error is the exit report, already written to `err`.
std::optional<AppConfiguration> build_configuration_on_thread(const StartupHooks& hooks, std::FILE* err);

// Everything `run` does; returns the process's exit status.
int start(const std::vector<std::string>& args, shell::AppBuilder& builder, const StartupHooks& hooks,
          std::FILE* out, std::FILE* err);

}  // namespace lumvale
