/*
 * Decides whether a query may run, in two separate checks. `validate_sql_query` works on the text
 * alone: it must start with SELECT, hold no forbidden keyword and have nothing after a semicolon.
 * `check_read_only_statement` has DuckDB parse the text and inspects the tree for a single SELECT
 * without forbidden functions. Its parser is one shared database, used under `parser_mutex`. What
 * it cannot check is refused, except a plain syntax error, which is left for the run to report.
 */
#include "utils/sql_guard.h"

#include <array>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "utils/duckdb_handles.h"
#include "utils/unicode.h"

namespace lumvale {

namespace {

// Compared with upper-cased text, so entries must be in upper case; the function names below are
// compared in lower case.
constexpr std::array<std::string_view, 15> kForbiddenKeywords = {
    "DROP",  "INSERT",  "DELETE", "UPDATE", "ALTER",  "TRUNCATE", "CREATE", "GRANT",
    "REVOKE", "EXECUTE", "ATTACH", "DETACH", "COPY",   "EXPORT",   "IMPORT"};

// Functions that a SELECT may call but that write files, change the session's
// state or run SQL text of their own, which no check here would ever see.
constexpr std::array<std::string_view, 10> kForbiddenFunctions = {
    "enable_logging", "disable_logging", "truncate_duckdb_logs", "write_log", "checkpoint",
    "force_checkpoint", "setseed", "query", "query_table", "json_execute_serialized_sql"};

// Calls `f(begin, end)` for each run of code points that are not white space.
template <class F>
void for_each_word(std::string_view s, F&& f) {
  // `at` is the byte offset of the current code point and `word` the start of the open run, or
  // npos between runs. A run that reaches the end of the text meets no white space to close it,
  // hence the call after the loop.
  std::size_t at = 0;
  std::size_t word = std::string_view::npos;
  unicode::for_each_code_point(s, [&](char32_t c, std::string_view bytes) {
    if (unicode::is_white_space(c)) {
      if (word != std::string_view::npos) f(s.substr(word, at - word));
      word = std::string_view::npos;
    } else if (word == std::string_view::npos) {
      word = at;
    }
    at += bytes.size();
  });
  if (word != std::string_view::npos) f(s.substr(word));
}

void replace_all(std::string& s, std::string_view from, char to) {
  std::string out;
  out.reserve(s.size());
  std::size_t at = 0;
  for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(s, at, hit - at);
    out += to;
  }
  out.append(s, at);
  s = std::move(out);
}

// Line comments cut, block-comment markers blanked, white space collapsed.
std::string normalize(std::string_view upper) {
  // Lines are joined with a space so that words on either side of a break do not fuse: "SELECT 1
  // -- x", a newline and "FROM T" end up as "SELECT 1 FROM T".
  std::string joined;
  joined.reserve(upper.size());
  std::size_t start = 0;
  bool first = true;
  while (start < upper.size()) {
    std::size_t end = upper.find('\n', start);
    const bool last = end == std::string_view::npos;
    std::string_view line = upper.substr(start, last ? std::string_view::npos : end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const auto dashes = line.find("--"); dashes != std::string_view::npos) line = line.substr(0, dashes);
    if (!first) joined += ' ';
    joined += line;
    first = false;
    if (last) break;
    start = end + 1;
  }
  // Only the markers go. The words inside a block comment stay and are checked like the rest, so a
  // commented DROP is still found.
  replace_all(joined, "/*", ' ');
  replace_all(joined, "*/", ' ');

  std::string n;
  n.reserve(joined.size());
  for_each_word(joined, [&](std::string_view w) {
    if (!n.empty()) n += ' ';
    n += w;
  });
  return n;
}

// Relies on `normalize` having left single spaces between words. Looking for the keyword with its
// spaces keeps longer words out: UPDATED_AT does not match UPDATE.
bool contains_word(std::string_view n, std::string_view keyword) {
  const std::string inner = " " + std::string(keyword) + " ";
  const std::string_view lead(inner.data() + 1, inner.size() - 1);   // "KEYWORD "
  const std::string_view trail(inner.data(), inner.size() - 1);      // " KEYWORD"
  return n.find(inner) != std::string_view::npos || n.starts_with(lead) || n.ends_with(trail);
}

// --- the parse check -------------------------------------------------------

// A database that only ever parses: it holds no data and reads no file.
struct Parser {
  // Declared before the statement, so it is destroyed after it: members go in reverse order, and
  // the statement belongs to this database.
  std::unique_ptr<db::InMemoryDatabase> database;
  db::PreparedStatement serialize;
};

// Held from the first use of the parser to the last, as binding a text and executing it are two
// steps on one shared statement.
std::mutex parser_mutex;

// Built on the first call, which must hold `parser_mutex`. The instance is filled only once both
// the database and the statement exist, so a failed start is tried again on the next call.
db::DbResult<Parser*> parser() {
  static Parser instance;
  if (instance.database) return &instance;
  auto opened = db::InMemoryDatabase::open(1);
  if (!opened) return unexpected(opened.error());
  auto stmt = opened.value()->prepare("SELECT json_serialize_sql(CAST(? AS VARCHAR))");
  if (!stmt) return unexpected(stmt.error());
  instance.database = std::move(opened).value();
  instance.serialize = std::move(stmt).value();
  return &instance;
}

// The parse tree of `q` as DuckDB serializes it.
db::DbResult<std::string> serialize(Parser& p, std::string_view q) {
  // The query travels as a bound value and not as part of the SQL, so its quotes need no escaping
  // and it is parsed without being run.
  if (!p.serialize.bind_varchar(1, q)) return unexpected(db::Error{"cannot bind the statement text"});
  auto r = db::InMemoryDatabase::execute(p.serialize);
  if (!r) return unexpected(r.error());
  db::DataChunk chunk = r.value().fetch();
  if (!chunk || chunk.size() == 0 || r.value().column_type(0) != DUCKDB_TYPE_VARCHAR) {
    return unexpected(db::Error{"the parser returned no text"});
  }
  duckdb_vector v = duckdb_data_chunk_get_vector(chunk.get(), 0);
  uint64_t* validity = duckdb_vector_get_validity(v);
  // A null validity mask means that the column has no NULLs.
  if (validity && !duckdb_validity_row_is_valid(validity, 0)) return unexpected(db::Error{"the parser returned NULL"});
  auto* s = static_cast<duckdb_string_t*>(duckdb_vector_get_data(v));
  // Copied out, because the vector's memory goes with the chunk when this function returns.
  return std::string(duckdb_string_t_data(s), duckdb_string_t_length(*s));
}

// Every function name in the tree, lower-cased; subqueries, CTEs, lambdas and
// table functions all appear as nested objects. Walked without recursion, as
// the depth of the tree is the user's to choose.
std::set<std::string> function_names(const nlohmann::json& tree) {
  std::set<std::string> names;
  // Pointers into `tree`, which must stay unchanged during the walk. Scalars are not pushed, as
  // they have nothing below them.
  std::vector<const nlohmann::json*> pending{&tree};
  while (!pending.empty()) {
    const nlohmann::json* node = pending.back();
    pending.pop_back();
    if (node->is_object()) {
      for (auto it = node->begin(); it != node->end(); ++it) {
        if (it.key() == "function_name" && it.value().is_string()) {
          names.insert(unicode::to_lower(it.value().get_ref<const std::string&>()));
        }
        if (it.value().is_structured()) pending.push_back(&it.value());
      }
    } else if (node->is_array()) {
      for (const auto& child : *node) {
        if (child.is_structured()) pending.push_back(&child);
      }
    }
  }
  return names;
}

// The detail goes into the technical message alone; the user reads the fixed sentence.
AppError not_checked(std::string_view detail) {
  AppError e = validation_error("Query could not be checked");
  e.message += " (";
  e.message += detail;
  e.message += ")";
  return e;
}

}  // namespace

// Returns a view into `text`, which must outlive it. `begin` is set once and `end` moves behind
// each visible code point, so inner spaces stay: "  a b " gives begin 2 and end 5, that is "a b".
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
  std::size_t at = 0;
  unicode::for_each_code_point(text, [&](char32_t c, std::string_view bytes) {
    if (!unicode::is_white_space(c)) {
      if (begin == std::string_view::npos) begin = at;
      end = at + bytes.size();
    }
    at += bytes.size();
  });
  if (begin == std::string_view::npos) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

// White space is trimmed only before the semicolons are cut, so "SELECT 1 ;;" becomes "SELECT 1 "
// with its space.
std::string_view statement_text(std::string_view sql) {
  std::string_view q = trim_white_space(sql);
  while (!q.empty() && q.back() == ';') q.remove_suffix(1);
  return q;
}

AppResult<Unit> validate_sql_query(std::string_view query) {
  const std::string_view t = trim_white_space(query);
  if (t.empty()) return unexpected(validation_error("Query cannot be empty"));

  // Comments are cut before the first word is tested, so a query may open with a line comment. The
  // semicolon test below uses the text as typed.
  const std::string n = normalize(unicode::to_upper(t));
  if (!n.starts_with("SELECT")) return unexpected(validation_error("Query must start with SELECT"));

  for (std::string_view keyword : kForbiddenKeywords) {
    if (contains_word(n, keyword)) {
      return unexpected(validation_error("Forbidden keyword '" + std::string(keyword) + "' found"));
    }
  }

  // One closing semicolon passes, as only white space follows it; "SELECT 1; SELECT 2" does not.
  if (const auto semicolon = t.find(';'); semicolon != std::string_view::npos) {
    if (!trim_white_space(t.substr(semicolon + 1)).empty()) {
      return unexpected(validation_error("Multiple statements are not allowed"));
    }
  }
  return Unit{};
}

AppResult<Unit> check_read_only_statement(std::string_view sql) {
  // The bound value carries its full length while the C-string calls stop at a NUL, so the text
  // checked and the text run could differ.
  if (sql.find('\0') != std::string_view::npos) {
    return unexpected(validation_error("Query cannot contain a NUL character"));
  }
  const std::string_view q = statement_text(sql);

  std::lock_guard lock(parser_mutex);
  try {
    auto p = parser();
    if (!p) return unexpected(not_checked(p.error().message));
    auto text = serialize(*p.value(), q);
    if (!text) return unexpected(not_checked(text.error().message));

    // With exceptions off, malformed JSON comes back as a discarded value and is refused below.
    const auto tree = nlohmann::json::parse(text.value(), nullptr, false);
    if (tree.is_discarded() || !tree.is_object()) return unexpected(not_checked("unreadable parse tree"));

    // A missing flag reads as true, so a tree of unexpected shape is not taken for a success.
    if (tree.value("error", true)) {
      const std::string type = tree.value("error_type", "");
      const std::string detail = tree.value("error_message", "");
      if (type == "parser") {
        // The statement that runs is "CREATE TEMP TABLE ... AS " + q, whose
        // grammar accepts a tail (WITH DATA) that a SELECT alone does not:
        // such a text would run without ever being checked.
        const std::string wrapped = "CREATE TEMP TABLE query_result AS " + std::string(q);
        // This only parses the wrapped text; no table is created.
        if (auto parsed = p.value()->database->count_statements(wrapped); parsed && parsed.value() > 0) {
          return unexpected(validation_error("Query must be a SELECT statement"));
        }
        return Unit{};  // a plain syntax error: running it reports DuckDB's message
      }
      if (detail.starts_with("Only SELECT statements")) {
        return unexpected(validation_error("Query must be a SELECT statement"));
      }
      return unexpected(not_checked(detail.empty() ? type : detail));
    }

    const auto statements = tree.find("statements");
    if (statements == tree.end() || !statements->is_array() || statements->empty()) {
      return unexpected(validation_error("Query must be a SELECT statement"));
    }
    if (statements->size() > 1) return unexpected(validation_error("Multiple statements are not allowed"));

    // The tree is searched whole, so a forbidden function is found however deep it is nested.
    const auto names = function_names(tree);
    for (std::string_view f : kForbiddenFunctions) {
      if (names.count(std::string(f))) {
        return unexpected(validation_error("Function '" + std::string(f) + "' is not allowed"));
      }
    }
    return Unit{};
  } catch (const std::exception& e) {
    // The lookups above throw when a field has an unexpected type; that too ends in a refusal.
    return unexpected(not_checked(e.what()));
  }
}

}  // namespace lumvale
