/*
 * Turns the command line into a running shell. `start` echoes the arguments, notes a Parquet path
 * for the page, registers plugins, shared state and the command handler, and then has the
 * configuration built on a separate thread. Only a finished configuration reaches the builder's
 * `run`, which then takes over. Failures become text on `err` and end in status 101.
 */
#include "startup/startup.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <memory>

#include "dispatch/dispatch.h"
#include "state/pending_file.h"
#include "state/app_state.h"
#include "common/unicode.h"

namespace lumvale {

namespace {

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char hex[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = hex[c & 0xF];
    c >>= 4;
  } while (c != 0);
  out += "\\u{";
  while (n > 0) out += digits[--n];
  out += '}';
}

void append_quoted(std::string& out, const std::string& arg) {
  out += '"';
  unicode::for_each_code_point(arg, [&](char32_t c, std::string_view bytes) {
    switch (c) {
      case U'"': out += "\\\""; return;
      case U'\\': out += "\\\\"; return;
      case U'\t': out += "\\t"; return;
      case U'\r': out += "\\r"; return;
      case U'\n': out += "\\n"; return;
      case U'\0': out += "\\0"; return;
      default: break;
    }
    if (unicode::is_grapheme_extend(c) || !unicode::is_printable(c)) {
      append_hex_escape(out, c);
    } else {
      out.append(bytes);
    }
  });
  out += '"';
}

void write_line(std::FILE* f, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fflush(f);
}

// Lives on the stack of `build_configuration_on_thread`, which must join the thread before
// returning.
struct ThreadJob {
  const StartupHooks* hooks;
  std::FILE* err;
  std::optional<AppConfiguration> result;
};

// An exception leaving a thread's start function would terminate the process, so both handlers
// report it and leave `result` empty.
void* config_thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  pthread_setname_np(pthread_self(), kConfigThreadName);
  try {
    job->result = job->hooks->build();
  } catch (const std::exception& e) {
    write_line(job->err, std::string("thread '") + kConfigThreadName + "' failed: " + e.what() + "\n");
  } catch (...) {
    write_line(job->err, std::string("thread '") + kConfigThreadName + "' failed\n");
  }
  return nullptr;
}

}  // namespace

std::string format_arg_list(const std::vector<std::string>& args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    append_quoted(out, args[i]);
  }
  out += ']';
  return out;
}

std::optional<std::string> pending_path_from(const std::vector<std::string>& args) {
  // args[0] is the program's own name, so a path needs at least two entries. The suffix match is
  // case-sensitive: "a.PQ" is not taken.
  if (args.size() < 2) return std::nullopt;
  const std::string& first = args[1];
  if (first.ends_with(".parquet") || first.ends_with(".pq")) return first;
  return std::nullopt;
}

std::optional<AppConfiguration> build_configuration_on_thread(const StartupHooks& hooks, std::FILE* err) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kConfigStackSize);
  ThreadJob job{&hooks, err, std::nullopt};
  pthread_t thread{};
  // `rc` keeps the first failure. These calls return the error number instead of setting errno,
  // hence strerror(rc).
  if (rc == 0) {
    rc = hooks.create_thread ? hooks.create_thread(&thread, &attr, config_thread_main, &job)
                             : pthread_create(&thread, &attr, config_thread_main, &job);
  }
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    write_line(err, std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc) +
                        " (os error " + std::to_string(rc) + ")\n");
    return std::nullopt;
  }
  pthread_join(thread, nullptr);
  if (!job.result) {
    write_line(err, "the generated configuration failed during its creation\n");
    return std::nullopt;
  }
  return std::move(job.result);
}

int start(const std::vector<std::string>& args, shell::AppBuilder& builder, const StartupHooks& hooks,
          std::FILE* out, std::FILE* err) {
  write_line(out, "Command line args: " + format_arg_list(args) + "\n");
  std::optional<std::string> pending = pending_path_from(args);
  if (pending) write_line(out, "Found parquet file in args: " + *pending + "\n");

  builder.plugin(shell::Plugin::Opener).plugin(shell::Plugin::Dialog).plugin(shell::Plugin::Fs);
  builder.manage(std::make_shared<AppState>());
  // The path is moved away here, so it has to be printed before this point.
  builder.manage(std::make_shared<PendingFile>(std::move(pending)));
  builder.invoke_handler(dispatch_command);

  std::optional<AppConfiguration> config = build_configuration_on_thread(hooks, err);
  if (!config) return 101;

  auto status = builder.run(std::move(*config));
  if (!status) {
    write_line(err, "error while running the application: " + status.error() + "\n");
    return 101;
  }
  return status.value();
}

}  // namespace lumvale
