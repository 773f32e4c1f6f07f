#pragma once
// Writes compact JSON text straight into one growing buffer. Replies can hold
// millions of cells, so no document tree is ever built for them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumvale::json {

// A JSON string with minimal escaping; ill-formed UTF-8 becomes U+FFFD.
void write_string(std::string& out, std::string_view s);
void write_u64(std::string& out, std::uint64_t v);
// Shortest text that reads back as the same double; NaN and infinities as null.
void write_double(std::string& out, double v);
void write_bool(std::string& out, bool v);
inline void write_null(std::string& out) { out += "null"; }

void write_optional(std::string& out, const std::optional<std::string>& v);
void write_optional(std::string& out, const std::optional<std::uint64_t>& v);
void write_optional(std::string& out, const std::optional<double>& v);

// `"key":` — keys are our own ASCII names and need no escaping.
inline void write_key(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

// The JSON text of a single string value.
std::string string_value(std::string_view s);

}  // namespace lumvale::json
