#pragma once
// Calls the command handler as the shell does and keeps what it answered.

#include <optional>
#include <string>

#include "shell/app_builder.h"

namespace lumvale::test {

struct Answer {
  bool ok = false;
  std::string json;
  int count = 0;  // how many times the handler answered
};

class RecordingResponder final : public shell::Responder {
 public:
  void resolve(std::string json) override { record(true, std::move(json)); }
  void reject(std::string json) override { record(false, std::move(json)); }
  const Answer& answer() const { return answer_; }

 private:
  void record(bool ok, std::string json) {
    answer_.ok = ok;
    answer_.json = std::move(json);
    ++answer_.count;
  }
  Answer answer_;
};

// A registry holding fresh state, as start-up registers it.
struct Backend {
  shell::StateRegistry registry;
  explicit Backend(std::optional<std::string> pending = std::nullopt);
  // Dispatches `command` with the JSON text `args`; nullopt when unhandled.
  std::optional<Answer> call(const std::string& command, const std::string& args = "{}");
  std::optional<Answer> call_with(const std::string& command, const shell::Payload& payload);
};

}  // namespace lumvale::test
