#pragma once
// SQL text built from names and paths: every name quoted, every literal
// escaped, in one place.

#include <string>
#include <string_view>

namespace lumvale {

// `"` + name with each `"` doubled + `"`.
std::string quote_identifier(std::string_view name);
// The text with each `'` doubled, for use inside an SQL string literal.
std::string quote_literal(std::string_view text);

// The literal form of a path inside `parquet_scan('...')`: DuckDB reads that
// argument as a glob and expands a leading `~`, so the glob characters are
// bracketed and a relative path gets `./`; then single quotes are doubled.
std::string parquet_scan_literal(std::string_view path);

}  // namespace lumvale
