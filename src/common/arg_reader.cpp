/*
 * Looks up one key at a time in the caller's JSON and turns it into a typed value or a `Refusal`.
 * Required reads go through `value`, which refuses an absent key; optional ones call `find`
 * themselves and take absent and null alike. Nothing converts between JSON types, so the string
 * "5" is refused where a number is wanted.
 */
#include "common/arg_reader.h"

#include "common/json_writer.h"

namespace lumvale::args {

namespace {

Refusal wrong_type(std::string_view key, const Json& v, std::string_view expected) {
  return {Refusal::Kind::WrongType, std::string(key), describe(v), std::string(expected)};
}

}  // namespace

std::string describe(const Json& v) {
  using T = Json::value_t;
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

// The pointer leads into `args_`, so it lasts only as long as the caller's JSON. A key that holds
// null is still found: `text` therefore refuses it as WrongType, not as Missing.
const Json* Reader::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

Read<const Json*> Reader::value(std::string_view key) const {
  if (const Json* v = find(key)) return v;
  return unexpected(Refusal{Refusal::Kind::Missing, std::string(key), {}, {}});
}

Read<std::string> Reader::text(std::string_view key) const {
  LUMVALE_TRY(const Json* v, value(key));
  if (!v->is_string()) return unexpected(wrong_type(key, *v, "a string"));
  return v->get<std::string>();
}

Read<std::uint64_t> Reader::unsigned_integer(std::string_view key) const {
  LUMVALE_TRY(const Json* v, value(key));
  // Test order matters, since nlohmann counts an unsigned number as an integer too: a parsed 7
  // returns here, -1 falls to the next test as WrongValue, and 1.5 ends as WrongType.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    return unexpected(Refusal{Refusal::Kind::WrongValue, std::string(key), describe(*v), "u64"});
  }
  return unexpected(wrong_type(key, *v, "u64"));
}

Read<std::vector<std::string>> Reader::texts(std::string_view key) const {
  LUMVALE_TRY(const Json* v, value(key));
  if (!v->is_array()) return unexpected(wrong_type(key, *v, "a sequence of strings"));
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const Json& item : *v) {
    // One bad item refuses the whole list, under the list's key: ["a", 3] reports "integer `3`"
    // but not its position.
    if (!item.is_string()) return unexpected(wrong_type(key, item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

Read<std::optional<bool>> Reader::optional_flag(std::string_view key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<bool>{};
  if (!v->is_boolean()) return unexpected(wrong_type(key, *v, "a boolean"));
  return std::optional<bool>{v->get<bool>()};
}

Read<std::optional<std::string>> Reader::optional_text(std::string_view key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return unexpected(wrong_type(key, *v, "a string"));
  return std::optional<std::string>{v->get<std::string>()};
}

Read<const Json*> Reader::optional_list(std::string_view key) const {
  const Json* v = find(key);
  // Absent is a success that holds a null pointer, whereas an empty array gives a real one.
  if (!v || v->is_null()) return static_cast<const Json*>(nullptr);
  if (!v->is_array()) return unexpected(wrong_type(key, *v, "a sequence"));
  return v;
}

}  // namespace lumvale::args
