/*
 * Reads typed arguments of a command out of its JSON payload and words each refusal for the page.
 * The public getters differ only in the Reader call they pass to the shared template, which turns
 * a failed read into a message naming key and command.
 */
#include "dispatch/command_args.h"

#include "common/arg_reader.h"

namespace lumvale {

namespace {

// The words of a refusal as the page has always read them: they name the key,
// the command and what was received.
std::string words(std::string_view command, const args::Refusal& r) {
  using K = args::Refusal::Kind;
  switch (r.kind) {
    case K::Missing: return "command " + std::string(command) + " missing required key " + r.key;
    case K::WrongValue: return "invalid value: " + r.found + ", expected " + r.expected;
    // Leaves the switch for the return below, which also gives the function a value after the last
    // case.
    case K::WrongType: break;
  }
  return "invalid type: " + r.found + ", expected " + r.expected;
}

}  // namespace

std::string CommandArgs::refusal(std::string_view key, std::string_view reason) const {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command_).append("`: ").append(reason);
  return out;
}

template <class T, class Read>
Expected<T, std::string> CommandArgs::read(std::string_view key, Read get) const {
  // Must come first: std::get below throws if the payload holds bytes instead of JSON.
  if (std::holds_alternative<shell::BytesPayload>(payload_)) {
    return unexpected(refusal(key, "command " + std::string(command_) + " expected a value for key " +
                                       std::string(key) + " but the IPC call used a bytes payload"));
  }
  auto v = get(args::Reader(std::get<nlohmann::ordered_json>(payload_)));
  // A missing `path` for `open` reads: invalid args `path` for command `open`: command open
  // missing required key path.
  if (!v) return unexpected(refusal(key, words(command_, v.error())));
  return std::move(v).value();
}

Expected<std::string, std::string> CommandArgs::text(std::string_view key) const {
  return read<std::string>(key, [&](const args::Reader& r) { return r.text(key); });
}

Expected<std::uint64_t, std::string> CommandArgs::unsigned_integer(std::string_view key) const {
  return read<std::uint64_t>(key, [&](const args::Reader& r) { return r.unsigned_integer(key); });
}

}  // namespace lumvale
