#include "dispatch/dispatch.h"

#include <malloc.h>

#include <exception>
#include <optional>

#include "commands/commands.h"
#include "dispatch/command_args.h"
#include "state/pending_file.h"
#include "errors/user_message.h"
#include "common/json_writer.h"
#include "replies/to_json.h"
#include "state/app_state.h"

// DuckDB's allocator keeps what a statement freed for its next one, and the
// C API has no call to return it. The library exports this static member; it
// empties the calling thread's cache and purges every arena.
namespace duckdb {
class Allocator {
 public:
  static void FlushAll();
};
}  // namespace duckdb

namespace lumvale {

namespace {

std::string path_reply(const std::optional<std::string>& path) {
  std::string out;
  json::write_optional(out, path);
  return out;
}

void answer_error(shell::Invoke& call, const std::string& text) { call.responder.reject(json::string_value(text)); }

template <class Record>
void answer(shell::Invoke& call, AppResult<Record>&& outcome) {
  if (outcome) {
    call.responder.resolve(to_json(std::move(outcome).value()));
  } else {
    answer_error(call, to_user_message(outcome.error()));
  }
}

// Runs a command once its arguments read. The error, the refusal of an
// argument or a failure already worded for the user, is the answer.
template <class Run>
bool with_args(shell::Invoke& call, Run run) {
  if (Expected<Unit, std::string> ran = run(); !ran) answer_error(call, ran.error());
  return true;
}

// Runs one of our commands; false when the name is none of ours.
bool run_command(shell::Invoke& call) {
  const std::string_view name = call.command;
  const CommandArgs args(name, call.payload);

  if (name == "get_pending_file") {
    call.responder.resolve(path_reply(call.state.find<PendingFile>()->take()));
    return true;
  }
  if (name == "get_current_file") {
    call.responder.resolve(path_reply(call.state.find<AppState>()->current_file()));
    return true;
  }
  if (name == "clear_cache") {
    call.state.find<AppState>()->clear();
    call.responder.resolve("null");
    return true;
  }
  if (name == "get_parquet_info") {
    return with_args(call, [&]() -> Expected<Unit, std::string> {
      LUMVALE_TRY(const std::string path, args.text("filePath"));
      answer(call, get_parquet_info(*call.state.find<AppState>(), path));
      return Unit{};
    });
  }
  if (name == "get_parquet_preview") {
    return with_args(call, [&]() -> Expected<Unit, std::string> {
      LUMVALE_TRY(const std::string path, args.text("filePath"));
      LUMVALE_TRY(const std::uint64_t limit, args.unsigned_integer("limit"));
      LUMVALE_TRY(const std::uint64_t offset, args.unsigned_integer("offset"));
      answer(call, get_parquet_preview(*call.state.find<AppState>(), path, limit, offset));
      return Unit{};
    });
  }
  if (name == "run_query") {
    return with_args(call, [&]() -> Expected<Unit, std::string> {
      LUMVALE_TRY(const std::string path, args.text("filePath"));
      LUMVALE_TRY(const std::string sql, args.text("sql"));
      answer(call, run_query(*call.state.find<AppState>(), path, sql));
      return Unit{};
    });
  }
  if (name == "get_column_statistics") {
    return with_args(call, [&]() -> Expected<Unit, std::string> {
      LUMVALE_TRY(const std::string path, args.text("filePath"));
      LUMVALE_TRY(const std::string column, args.text("columnName"));
      LUMVALE_TRY(const ColumnStatistics stats, get_column_statistics(*call.state.find<AppState>(), path, column));
      call.responder.resolve(to_json(stats));
      return Unit{};
    });
  }
  return false;
}

}  // namespace

void hand_back_memory() noexcept {
  // glibc raises its trim threshold each time a big block is freed, up to
  // 64 MB an arena; past that the arenas of DuckDB's worker threads keep
  // their peak for good, and malloc_trim does not shrink them. A fixed
  // threshold (which also ends the raising) lets them give it back. Set at
  // the first boundary, before any big command.
  static const bool fixed_threshold = mallopt(M_TRIM_THRESHOLD, 1 << 20) == 1;
  (void)fixed_threshold;
  duckdb::Allocator::FlushAll();
  malloc_trim(0);
}

bool dispatch_command(shell::Invoke& call) {
  // Nothing may escape into the shell's event loop: a failure that got this
  // far (an allocation, say) still becomes an ordinary error reply.
  bool handled = true;
  try {
    handled = run_command(call);
  } catch (const std::exception& e) {
    answer_error(call, to_user_message(database_error(e.what())));
  } catch (...) {
    answer_error(call, to_user_message(database_error("unexpected failure")));
  }
  // The reply has gone and its buffer with it; a big result would otherwise
  // keep the program at its peak until the next big one.
  if (handled) hand_back_memory();
  return handled;
}

}  // namespace lumvale
