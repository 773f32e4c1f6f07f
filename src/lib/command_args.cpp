/*
 * Reads one named argument at a time from a call's payload and turns each failure into a finished
 * refusal text. Both typed readers share one lookup, which yields a pointer into the caller's
 * payload, so that payload must outlive the reader object. The readers then check the JSON type
 * and hand back a copy of the value.
 */
#include "lib/command_args.h"

#include "models/json_writer.h"

namespace lumvale {

std::string describe_json_value(const nlohmann::ordered_json& v) {
  using T = nlohmann::ordered_json::value_t;
  switch (v.type()) {
    case T::null: return "null";
    case T::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case T::number_unsigned:
    case T::number_integer: return "integer `" + v.dump() + "`";
    case T::number_float: return "floating point `" + v.dump() + "`";
    case T::string: return "string " + json::string_value(v.get_ref<const std::string&>());
    case T::array: return "sequence";
    case T::object: return "map";
    default: return "a value";
  }
}

std::string CommandArgs::refusal(std::string_view key, std::string_view reason) const {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command_).append("`: ").append(reason);
  return out;
}

Expected<const nlohmann::ordered_json*, std::string> CommandArgs::lookup(std::string_view key) const {
  if (std::holds_alternative<shell::BytesPayload>(payload_)) {
    return unexpected(refusal(key, "command " + std::string(command_) + " expected a value for key " +
                                       std::string(key) + " but the IPC call used a bytes payload"));
  }
  // A payload that is not an object, such as an array, ends in the same answer as a missing key. A
  // key holding null does count as found, so the typed reader refuses it by its type.
  const auto& obj = std::get<nlohmann::ordered_json>(payload_);
  if (obj.is_object()) {
    auto it = obj.find(key);
    if (it != obj.end()) return &*it;
  }
  return unexpected(
      refusal(key, "command " + std::string(command_) + " missing required key " + std::string(key)));
}

Expected<std::string, std::string> CommandArgs::text(std::string_view key) const {
  auto v = lookup(key);
  if (!v) return unexpected(std::move(v).error());
  if (!(*v)->is_string()) {
    return unexpected(refusal(key, "invalid type: " + describe_json_value(**v) + ", expected a string"));
  }
  return (*v)->get<std::string>();
}

Expected<std::uint64_t, std::string> CommandArgs::unsigned_integer(std::string_view key) const {
  auto v = lookup(key);
  if (!v) return unexpected(std::move(v).error());
  const auto& j = **v;
  // This test must come first, because is_number_integer is also true for unsigned numbers. A
  // parsed 5 returns here, -1 goes on to "invalid value", and 1.0 is a float and ends in "invalid
  // type".
  if (j.is_number_unsigned()) return j.get<std::uint64_t>();
  if (j.is_number_integer()) {
    return unexpected(refusal(key, "invalid value: " + describe_json_value(j) + ", expected u64"));
  }
  return unexpected(refusal(key, "invalid type: " + describe_json_value(j) + ", expected u64"));
}

}  // namespace lumvale
