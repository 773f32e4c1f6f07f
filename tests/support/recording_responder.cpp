/*
 * Runs commands through dispatch_command with a new responder for each call, while the registry,
 * and the state in it, lasts as long as the Backend.
 */
#include "support/recording_responder.h"

#include "dispatch/dispatch.h"
#include "state/pending_file.h"
#include "state/app_state.h"

namespace lumvale::test {

Backend::Backend(std::optional<std::string> pending) {
  registry.manage(std::make_shared<AppState>());
  registry.manage(std::make_shared<PendingFile>(std::move(pending)));
}

std::optional<Answer> Backend::call(const std::string& command, const std::string& args) {
  return call_with(command, shell::Payload{nlohmann::ordered_json::parse(args)});
}

std::optional<Answer> Backend::call_with(const std::string& command, const shell::Payload& payload) {
  RecordingResponder responder;
  shell::Invoke invoke{command, payload, responder, registry};
  if (!dispatch_command(invoke)) return std::nullopt;
  // A handled command that has not answered by now shows count 0; after several answers the last
  // one is kept.
  return responder.answer();
}

}  // namespace lumvale::test
