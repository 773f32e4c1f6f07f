// The one reader of call arguments, shared by the commands and the shell's
// services: what each kind of read accepts, and how it says what it refused.

#include <gtest/gtest.h>

#include <string>

#include "common/arg_reader.h"

namespace lumvale {
namespace {

using args::Reader;
using args::Refusal;

// Puts each part of a refusal into one line, so a row of the table can check kind, key, found and
// expected with a single string comparison.
std::string shown(const Refusal& r) {
  switch (r.kind) {
    case Refusal::Kind::Missing: return "missing " + r.key;
    case Refusal::Kind::WrongType: return "type of " + r.key + ": " + r.found + ", expected " + r.expected;
    case Refusal::Kind::WrongValue: return "value of " + r.key + ": " + r.found + ", expected " + r.expected;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind is not handled.
  return "?";
}

// Callers name T explicitly: a lambda converts to the function pointer only once T is known, as it
// cannot be deduced from the lambda.
template <class T>
std::string shown(const args::Read<T>& r, std::string (*value)(const T&)) {
  return r ? value(r.value()) : shown(r.error());
}

std::string flag(const std::optional<bool>& v) { return v ? (*v ? "true" : "false") : "none"; }
// The quotes keep an empty text, shown as '', apart from an absent one, shown as none.
std::string text(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "none"; }
// The read gives a pointer, and null means that there was no list.
std::string list(const args::Json* const& v) { return v ? v->dump() : "none"; }
std::string texts(const std::vector<std::string>& v) {
  std::string out;
  // The comma goes before each item but the first, so a and b give "[a,b]" and no items give "[]".
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return "[" + out + "]";
}

struct ReadCase {
  std::string name;
  std::string args;  // the arguments as JSON text
  // Has to be one of the names that outcome() compares against.
  std::string read;  // which read, of key "k"
  std::string outcome;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.args << " read as " << c.read; }

// Turns the name of a read into the call on key "k" and its result into text, so that reads of
// different types fit one table.
std::string outcome(const Reader& r, const std::string& read) {
  if (read == "text") return shown<std::string>(r.text("k"), [](const std::string& s) { return "'" + s + "'"; });
  if (read == "unsigned") {
    return shown<std::uint64_t>(r.unsigned_integer("k"), [](const std::uint64_t& v) { return std::to_string(v); });
  }
  if (read == "texts") return shown<std::vector<std::string>>(r.texts("k"), texts);
  if (read == "flag") return shown<std::optional<bool>>(r.optional_flag("k"), flag);
  if (read == "optional text") return shown<std::optional<std::string>>(r.optional_text("k"), text);
  if (read == "list") return shown<const args::Json*>(r.optional_list("k"), list);
  // Equals no expected outcome in the table, so a misspelt read name fails its row.
  return "no such read";
}

class ArgReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ArgReads, AcceptOrSayWhy) {
  // A named local, so the parsed arguments outlive the Reader and the list pointer while the
  // outcome is put into text.
  const auto json = args::Json::parse(GetParam().args);
  EXPECT_EQ(outcome(Reader(json), GetParam().read), GetParam().outcome);
}

// A required read tells a missing key from a null, which is a wrong type; an optional read gives
// none for both, and also when the arguments are no object. For unsigned, 18446744073709551615 is
// 2^64 - 1, the largest that fits; -1 is an integer of the wrong value, while 1.0 is the wrong
// type although it is whole. A bad item in a list is reported under the list's key, with the type
// expected of the item.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgReads,
    ::testing::Values(
        ReadCase{"TextRead", R"({"k":"a"})", "text", "'a'"},
        ReadCase{"TextMissing", R"({"K":"a"})", "text", "missing k"},
        ReadCase{"TextOfNoObject", R"(["k"])", "text", "missing k"},
        ReadCase{"TextNull", R"({"k":null})", "text", "type of k: null, expected a string"},
        ReadCase{"UnsignedRead", R"({"k":18446744073709551615})", "unsigned", "18446744073709551615"},
        ReadCase{"UnsignedNegative", R"({"k":-1})", "unsigned", "value of k: integer `-1`, expected u64"},
        ReadCase{"UnsignedFloat", R"({"k":1.0})", "unsigned", "type of k: floating point `1.0`, expected u64"},
        ReadCase{"TextsRead", R"({"k":["a","b"]})", "texts", "[a,b]"},
        ReadCase{"TextsEmpty", R"({"k":[]})", "texts", "[]"},
        ReadCase{"TextsOneNotText", R"({"k":["a",1]})", "texts", "type of k: integer `1`, expected a string"},
        ReadCase{"TextsNull", R"({"k":null})", "texts", "type of k: null, expected a sequence of strings"},
        ReadCase{"FlagRead", R"({"k":false})", "flag", "false"},
        ReadCase{"FlagAbsent", R"({})", "flag", "none"},
        ReadCase{"FlagNull", R"({"k":null})", "flag", "none"},
        ReadCase{"FlagOfNoObject", R"(null)", "flag", "none"},
        ReadCase{"FlagText", R"({"k":"yes"})", "flag", R"(type of k: string "yes", expected a boolean)"},
        ReadCase{"FlagNumber", R"({"k":1})", "flag", "type of k: integer `1`, expected a boolean"},
        ReadCase{"OptionalTextRead", R"({"k":""})", "optional text", "''"},
        ReadCase{"OptionalTextNull", R"({"k":null})", "optional text", "none"},
        ReadCase{"OptionalTextMap", R"({"k":{}})", "optional text", "type of k: map, expected a string"},
        ReadCase{"ListRead", R"({"k":[1,{}]})", "list", "[1,{}]"},
        ReadCase{"ListAbsent", R"({"j":[]})", "list", "none"},
        ReadCase{"ListOfOneMap", R"({"k":{"a":1}})", "list", "type of k: map, expected a sequence"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumvale
