/*
 * Checks start-up from the argument list to the exit code. Two tables cover how arguments are
 * printed and which one becomes the pending file. The other tests mostly run start with a fake
 * builder that logs each call and returns a preset outcome, and with temporary files in place of
 * stdout and stderr. Hooks replace thread creation or the building of the configuration to force a
 * failure or to look inside the thread.
 */
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/fixtures.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "dispatch/dispatch.h"
#include "state/pending_file.h"
#include "startup/startup.h"
#include "state/app_state.h"
#include "support/recording_responder.h"

namespace lumvale {
namespace {

struct ListCase {
  std::vector<std::string> args;
  std::string expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { test::print_fields(os, "args", c.args, "expected", c.expected); }

class ArgListForm : public ::testing::TestWithParam<ListCase> {};

TEST_P(ArgListForm, QuotesAndEscapes) { EXPECT_EQ(format_arg_list(GetParam().args), GetParam().expected); }

// Each argument is quoted and the list joined with a comma and a space; an empty list is just the
// brackets. The length 8 in the control character case keeps the final NUL, which must be printed
// as \0.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgListForm,
    ::testing::Values(
        ListCase{{}, "[]"}, ListCase{{"./lumvale"}, R"(["./lumvale"])"},
        ListCase{{"lumvale", "data.pq", "--help"}, R"(["lumvale", "data.pq", "--help"])"},
        ListCase{{"a\"b\\c"}, R"(["a\"b\\c"])"},
        ListCase{{std::string("t\tr\rn\nz\0", 8)}, R"(["t\tr\rn\nz\0"])"},
        // other controls, DEL, a format character and separators are code points in hex
        ListCase{{"\x01\x1b\x7f"}, R"(["\u{1}\u{1b}\u{7f}"])"},
        ListCase{{"soft\u00ADhyphen", "nb\u00A0sp", "ls\u2028"}, R"(["soft\u{ad}hyphen", "nb\u{a0}sp", "ls\u{2028}"])"},
        // combining marks are escaped, letters and the single quote are not
        ListCase{{"e\u0301", "Grüße 'x' 日本"}, R"(["e\u{301}", "Grüße 'x' 日本"])"},
        ListCase{{"a b"}, R"(["a b"])"}, ListCase{{"😀"}, R"(["😀"])"}),
    test::NameBy<&ListCase::args>{});

// An empty pending means that no file is to be opened at start.
struct PendingCase {
  std::vector<std::string> args;
  std::optional<std::string> pending;
};

void PrintTo(const PendingCase& c, std::ostream* os) { test::print_fields(os, "args", c.args, "pending", c.pending); }

class PendingRule : public ::testing::TestWithParam<PendingCase> {};

// The first argument is the one after the program name, at index 1.
TEST_P(PendingRule, TakesOnlyTheFirstArgumentByItsBytes) {
  EXPECT_EQ(pending_path_from(GetParam().args), GetParam().pending);
}

// The ending must match byte for byte, so .PARQUET and a trailing space fail, while a bare ".pq"
// passes. The file need not exist. Arguments shorter than the ending, such as "q" and "", give
// nothing, and so does a Parquet file behind notes.txt, because later arguments are not searched.
INSTANTIATE_TEST_SUITE_P(
    Table, PendingRule,
    ::testing::Values(PendingCase{{"lumvale"}, std::nullopt}, PendingCase{{}, std::nullopt},
                      PendingCase{{"lumvale", "data.pq"}, "data.pq"},
                      PendingCase{{"lumvale", "/tmp/missing.parquet"}, "/tmp/missing.parquet"},
                      PendingCase{{"lumvale", ".pq"}, ".pq"}, PendingCase{{"lumvale", ".parquet"}, ".parquet"},
                      PendingCase{{"lumvale", " a b .parquet"}, " a b .parquet"},
                      PendingCase{{"lumvale", "data.PARQUET"}, std::nullopt},
                      PendingCase{{"lumvale", "data.Pq"}, std::nullopt},
                      PendingCase{{"lumvale", "data.parquet.bak"}, std::nullopt},
                      PendingCase{{"lumvale", "data.parquet "}, std::nullopt},
                      PendingCase{{"lumvale", "pq"}, std::nullopt}, PendingCase{{"lumvale", "q"}, std::nullopt},
                      PendingCase{{"lumvale", ""}, std::nullopt},
                      PendingCase{{"lumvale", "notes.txt", "data.parquet"}, std::nullopt},
                      PendingCase{{"lumvale", "--help"}, std::nullopt}),
                         test::NameBy<&PendingCase::args>{});

// Records what start-up asks of the shell, in order.
class FakeBuilder final : public shell::AppBuilder {
 public:
  std::vector<std::string> log;
  shell::InvokeHandler handler;
  shell::StateRegistry states;
  // What run returns; a test sets an error here to act out an application that cannot be built.
  Expected<int, std::string> outcome = 0;

  AppBuilder& plugin(shell::Plugin p) override {
    log.push_back(p == shell::Plugin::Opener ? "opener" : p == shell::Plugin::Dialog ? "dialog" : "fs");
    return *this;
  }
  AppBuilder& invoke_handler(shell::InvokeHandler h) override {
    log.push_back("handler");
    handler = std::move(h);
    return *this;
  }
  Expected<int, std::string> run(AppConfiguration config) override {
    log.push_back("run " + config.window.title);
    return outcome;
  }

 protected:
  // Logs each request for the registry, which is how registering a state shows up in the call
  // order. Tests read the states member directly and so add nothing to the log.
  shell::StateRegistry& registry() override {
    log.push_back("state");
    return states;
  }
};

// Captures what start-up writes to one stream.
struct Capture {
  // A temporary file that the system removes once it is closed.
  std::FILE* f = std::tmpfile();
  ~Capture() { std::fclose(f); }
  std::string text() {
    // The code under test writes through this same stream, so its buffer is flushed and the
    // position moved back before reading.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }
};

TEST(Startup, RegistersInOrderAndHandsThePendingPathOutOnce) {
  FakeBuilder builder;
  Capture out, err;
  EXPECT_EQ(start({"lumvale", "data \"x\".pq"}, builder, StartupHooks{}, out.f, err.f), 0);
  // The same path appears twice: quoted and escaped in the argument list, then as it is in the
  // second line.
  EXPECT_EQ(out.text(), "Command line args: [\"lumvale\", \"data \\\"x\\\".pq\"]\n"
                        "Found parquet file in args: data \"x\".pq\n");
  EXPECT_EQ(err.text(), "");
  // The two "state" entries stand for AppState and PendingFile. Both must be there before the
  // handler and the run that may need them.
  EXPECT_EQ(builder.log,
            (std::vector<std::string>{"opener", "dialog", "fs", "state", "state", "handler", "run lumvale"}));

  ASSERT_NE(builder.states.find<AppState>(), nullptr);
  EXPECT_EQ(builder.states.find<AppState>()->current_file(), std::nullopt);
  EXPECT_EQ(builder.states.find<PendingFile>()->take(), "data \"x\".pq");
  EXPECT_EQ(builder.states.find<PendingFile>()->take(), std::nullopt);
}

TEST(Startup, ExitsWith101WhenTheThreadCannotStart) {
  FakeBuilder builder;
  Capture out, err;
  StartupHooks hooks;
  // pthread_create returns its error number instead of setting errno, so the fake does the same.
  // EAGAIN is 11 on Linux, the number in the expected message.
  hooks.create_thread = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  EXPECT_EQ(start({"lumvale"}, builder, hooks, out.f, err.f), 101);
  EXPECT_EQ(err.text(), "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)\n");
  EXPECT_EQ(builder.log.back(), "handler");  // never built
}

TEST(Startup, ExitsWith101WhenBuildingTheConfigurationFails) {
  FakeBuilder builder;
  Capture out, err;
  StartupHooks hooks;
  // Thrown on the configuration thread. An exception that left the thread function would end the
  // whole process, so it has to be caught there and reported as a failed build.
  hooks.build = []() -> AppConfiguration { throw std::runtime_error("bad constant"); };
  EXPECT_EQ(start({"lumvale"}, builder, hooks, out.f, err.f), 101);
  EXPECT_EQ(err.text(),
            "thread 'build-gen-conf' failed: bad constant\n"
            "the generated configuration failed during its creation\n");
}

TEST(Startup, ExitsWith101WhenTheApplicationCannotBeBuilt) {
  FakeBuilder builder;
  // Thread and configuration succeed here; only run fails, and its text must end up in the
  // message.
  builder.outcome = unexpected(std::string("cannot open display"));
  Capture out, err;
  EXPECT_EQ(start({"lumvale"}, builder, StartupHooks{}, out.f, err.f), 101);
  EXPECT_EQ(err.text(), "error while running the application: cannot open display\n");
}

TEST(Startup, ConfigurationThreadHasItsStackAndName) {
  StartupHooks hooks;
  std::size_t stack = 0;
  std::string name;
  // Runs on the new thread and writes to locals of the test. They are read after the call returns,
  // which relies on that thread having finished by then.
  hooks.build = [&] {
    pthread_attr_t attr;
    // Asks for the attributes of the running thread, which show the stack it really got and not
    // just the one requested.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buf[16] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    return AppConfiguration{};
  };
  ASSERT_TRUE(build_configuration_on_thread(hooks, stderr));
  // At least, not exactly, since the system may give more than was asked for.
  EXPECT_GE(stack, kConfigStackSize);
  EXPECT_EQ(name, kConfigThreadName);
  // Linux allows 15 characters and a closing NUL; a longer name would be refused and the thread
  // left without it.
  EXPECT_LE(name.size(), 15u);
}

}  // namespace
}  // namespace lumvale
