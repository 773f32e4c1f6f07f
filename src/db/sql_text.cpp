/*
 * Escapes names, text and paths byte by byte for splicing into SQL; quote_identifier adds the
 * outer quotes itself, while the two literal functions leave them to the caller.
 */
#include "db/sql_text.h"

namespace lumvale {

std::string quote_identifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string quote_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

std::string parquet_scan_literal(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 8);
  // With the prefix, `~/a*.parquet` becomes `./~/a[*].parquet`, so neither the tilde nor the star
  // is expanded.
  if (path.empty() || path.front() != '/') out += "./";
  for (char c : path) {
    switch (c) {
      case '*': out += "[*]"; break;
      case '?': out += "[?]"; break;
      case '[': out += "[[]"; break;
      case '\'': out += "''"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace lumvale
