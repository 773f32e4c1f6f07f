#include "lib/dispatch.h"

#include <malloc.h>

#include <exception>
#include <optional>

#include "commands/commands.h"
#include "lib/command_args.h"
#include "lib/pending_file.h"
#include "lib/user_message.h"
#include "models/json_writer.h"
#include "models/to_json.h"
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

// The responder takes JSON text, so a plain message has to be quoted and escaped first.
void answer_error(shell::Invoke& call, const std::string& text) { call.responder.reject(json::string_value(text)); }

template <class Record>
void answer(shell::Invoke& call, AppResult<Record>&& outcome) {
  // The outcome is moved into to_json so that a record with rows can give up its buffer instead of
  // copying it. On failure the technical message goes to the log and just the user's sentence
  // reaches the page.
  if (outcome) {
    call.responder.resolve(to_json(std::move(outcome).value()));
  } else {
    answer_error(call, to_user_message(outcome.error()));
  }
}

// Runs one of our commands; false when the name is none of ours.
bool run_command(shell::Invoke& call) {
  const std::string_view name = call.command;
  const CommandArgs args(name, call.payload);

  if (name == "get_pending_file") {
    // Taking the path also empties it, so a second call answers null.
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
    auto path = args.text("filePath");
    // A refused call still returns true, because it has been answered; false is kept for unknown
    // names.
    if (!path) return answer_error(call, path.error()), true;
    answer(call, get_parquet_info(*call.state.find<AppState>(), *path));
    return true;
  }
  if (name == "get_parquet_preview") {
    auto path = args.text("filePath");
    if (!path) return answer_error(call, path.error()), true;
    // When both limit and offset are bad, the refusal names limit, as it is read first.
    auto limit = args.unsigned_integer("limit");
    if (!limit) return answer_error(call, limit.error()), true;
    auto offset = args.unsigned_integer("offset");
    if (!offset) return answer_error(call, offset.error()), true;
    answer(call, get_parquet_preview(*call.state.find<AppState>(), *path, *limit, *offset));
    return true;
  }
  if (name == "run_query") {
    auto path = args.text("filePath");
    if (!path) return answer_error(call, path.error()), true;
    auto sql = args.text("sql");
    if (!sql) return answer_error(call, sql.error()), true;
    answer(call, run_query(*call.state.find<AppState>(), *path, *sql));
    return true;
  }
  if (name == "get_column_statistics") {
    auto path = args.text("filePath");
    if (!path) return answer_error(call, path.error()), true;
    auto column = args.text("columnName");
    if (!column) return answer_error(call, column.error()), true;
    auto stats = get_column_statistics(*call.state.find<AppState>(), *path, *column);
    if (stats) {
      call.responder.resolve(to_json(*stats));
    } else {
      // This error is already the text to send, so unlike the other data commands it skips
      // to_user_message and its log line.
      answer_error(call, stats.error());
    }
    return true;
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
