// Whatever the page sends, reading arguments answers a value and never throws.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dispatch/command_args.h"
#include "dispatch/dispatch.h"
#include "state/pending_file.h"
#include "common/arg_reader.h"
#include "common/json_writer.h"
#include "state/app_state.h"

namespace {

// Counts resolve and reject together, so the target can tell a missing answer from a double one. A
// rejection that is not a JSON string aborts, which the fuzzer reports as a crash.
class CountingResponder final : public lumvale::shell::Responder {
 public:
  int answers = 0;
  void resolve(std::string) override { ++answers; }
  void reject(std::string json) override {
    ++answers;
    // An error value is always one JSON string.
    auto v = nlohmann::ordered_json::parse(json, nullptr, false);
    if (!v.is_string()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return 0;
  const lumvale::shell::Payload payload{parsed};

  for (const char* command : {"get_parquet_info", "get_parquet_preview", "run_query", "get_column_statistics"}) {
    const lumvale::CommandArgs args(command, payload);
    for (const char* key : {"filePath", "sql", "columnName"}) {
      auto v = args.text(key);
      if (!v && v.error().empty()) std::abort();
    }
    for (const char* key : {"limit", "offset"}) {
      auto v = args.unsigned_integer(key);
      if (!v && v.error().find("invalid args `") != 0) std::abort();
    }
  }

  // The reads only the shell's services make, over the arguments and over
  // each entry of a list, as the file dialog reads its filters.
  auto services_read = [](const nlohmann::ordered_json& json) {
    const lumvale::args::Reader reader(json);
    for (const char* key : {"multiple", "filters", "extensions", "title", "path", "url"}) {
      auto flag = reader.optional_flag(key);
      auto text = reader.optional_text(key);
      auto texts = reader.texts(key);
      auto list = reader.optional_list(key);
      if ((!flag && flag.error().key != key) || (!text && text.error().key != key) ||
          (!texts && texts.error().key != key) || (!list && list.error().key != key)) {
        std::abort();
      }
    }
  };
  services_read(parsed);
  if (auto list = lumvale::args::Reader(parsed).optional_list("filters"); list && list.value()) {
    for (const auto& entry : *list.value()) services_read(entry);
  }

  // The commands that never touch a file run through the real handler.
  lumvale::shell::StateRegistry registry;
  registry.manage(std::make_shared<lumvale::AppState>());
  registry.manage(std::make_shared<lumvale::PendingFile>(std::string("x.pq")));
  for (const char* command : {"get_pending_file", "get_current_file", "clear_cache", "nope"}) {
    CountingResponder responder;
    lumvale::shell::Invoke call{command, payload, responder, registry};
    const bool handled = lumvale::dispatch_command(call);
    if (handled != (responder.answers == 1)) std::abort();
  }
  return 0;
}
