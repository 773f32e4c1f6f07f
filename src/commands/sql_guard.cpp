#include "commands/sql_guard.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/duckdb_handles.h"
#include "common/unicode.h"

namespace lumvale {

namespace {

constexpr std::array<std::string_view, 15> kForbiddenKeywords = {
    "DROP",  "INSERT",  "DELETE", "UPDATE", "ALTER",  "TRUNCATE", "CREATE", "GRANT",
    "REVOKE", "EXECUTE", "ATTACH", "DETACH", "COPY",   "EXPORT",   "IMPORT"};

// Functions that a SELECT may call but that write files, change the session's
// state or run SQL text of their own, which no check here would ever see.
constexpr std::array<std::string_view, 10> kForbiddenFunctions = {
    "enable_logging", "disable_logging", "truncate_duckdb_logs", "write_log", "checkpoint",
    "force_checkpoint", "setseed", "query", "query_table", "json_execute_serialized_sql"};

// A property lookup for each character costs more than the rest of the check.
bool is_white(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return unicode::is_white_space(c);
}

// Upper-casing in the root locale maps each code point on its own, so a text
// of ASCII alone needs no trip through UTF-16.
std::string upper_case(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return unicode::to_upper(t);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Calls `f(begin, end)` for each run of code points that are not white space.
template <class F>
void for_each_word(std::string_view s, F&& f) {
  std::size_t at = 0;
  std::size_t word = std::string_view::npos;
  unicode::for_each_code_point(s, [&](char32_t c, std::string_view bytes) {
    if (is_white(c)) {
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

// The first keyword of the list that stands between spaces or at an end of
// `n`, whose words are joined by single spaces: one pass over its words
// rather than a search of the whole text for each keyword.
const std::string_view* forbidden_keyword(std::string_view n) {
  const std::string_view* first = nullptr;
  std::size_t at = 0;
  while (at < n.size()) {
    std::size_t end = n.find(' ', at);
    if (end == std::string_view::npos) end = n.size();
    const std::string_view word = n.substr(at, end - at);
    if (word.size() != n.size()) {  // a lone word has no space to stand by
      for (const std::string_view& keyword : kForbiddenKeywords) {
        if (first && &keyword >= first) break;
        if (word.size() == keyword.size() && word[0] == keyword[0] && word == keyword) first = &keyword;
      }
      if (first == kForbiddenKeywords.data()) break;
    }
    at = end + 1;
  }
  return first;
}

// --- what DuckDB's scanner makes costly ------------------------------------

// DuckDB's scanner reads an operator, and a "/*", to the end of the run of
// operator characters it stands in, then gives back all but what it takes;
// "+" and "-" at the end of an operator go back one at a time. A run that
// holds many tokens so costs the square of its length or the cube (40 KB of
// "/*" took seconds, 2,000 "+" four), and the text is parsed twice more
// before it runs. No statement needs more than a few tokens in one run.
constexpr std::size_t kMostTokensInARun = 16;

constexpr std::array<bool, 256> kOperatorChars = [] {
  std::array<bool, 256> table{};
  for (char c : std::string_view("~!@#^&|`?+-*/%<>=")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
bool is_operator_char(char c) { return kOperatorChars[static_cast<unsigned char>(c)]; }
bool is_letter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the scanner stands: the texts in which operator characters are plain
// content (strings, quoted names, line comments) cost nothing.
enum class Scan { code, block_comment, line_comment, string, escape_string, quoted_name, dollar_string };

struct Scanner {
  explicit Scanner(std::string_view text) : q(text) {}

  std::string_view q;
  Scan state = Scan::code;
  std::size_t depth = 0;        // open block comments
  std::string_view tag;         // of the open dollar string
  std::size_t word_letters = 0; // letters of the word just read, 0 for a number

  // Walks the run of operator characters at `at` token by token, as DuckDB
  // cuts it; false as soon as it holds too many tokens.
  bool walk_run(std::size_t& at) {
    std::size_t end = at;
    while (end < q.size() && is_operator_char(q[end])) ++end;
    const auto comment_at = [&](std::size_t i) {
      return i + 1 < end && ((q[i] == '/' && q[i + 1] == '*') || (q[i] == '-' && q[i + 1] == '-'));
    };
    // An operator stops before a comment that starts inside it; the part up
    // to there is read once, not again for each token in it.
    std::size_t part_end = 0;      // where the comment after the part starts, or the run ends
    std::size_t last_special = 0;  // one past the part's last character that keeps "+" and "-"
    std::size_t signs_from = 0;    // where the part's trailing "+" and "-" start
    std::size_t tokens = 0;
    std::size_t p = at;
    while (p < end) {
      if (state == Scan::block_comment) {
        if (comment_at(p) && q[p] == '/') {
          if (++tokens > kMostTokensInARun) return false;
          ++depth;
          p += 2;
        } else if (q[p] == '*') {
          while (p < end && q[p] == '*') ++p;
          if (p < end && q[p] == '/') {
            ++p;
            if (--depth == 0) state = Scan::code;
          }
        } else {
          ++p;
        }
        continue;
      }
      if (comment_at(p) && q[p] == '-') {
        state = Scan::line_comment;
        at = p;
        return true;
      }
      if (++tokens > kMostTokensInARun) return false;
      if (comment_at(p)) {
        state = Scan::block_comment;
        depth = 1;
        p += 2;
        continue;
      }
      if (p >= part_end) {
        part_end = p + 1;
        while (part_end < end && !comment_at(part_end)) ++part_end;
        last_special = 0;
        for (std::size_t i = p; i < part_end; ++i) {
          if (std::string_view("~!@#^&|`?%").find(q[i]) != std::string_view::npos) last_special = i + 1;
        }
        signs_from = part_end;
        while (signs_from > p && (q[signs_from - 1] == '+' || q[signs_from - 1] == '-')) --signs_from;
      }
      // Trailing "+" and "-" go back, one by one, unless the operator holds
      // a character that no SQL operator has.
      p = last_special > p ? part_end : std::max(p + 1, signs_from);
    }
    at = end;
    return true;
  }

  // At a "$" outside a word: a dollar string opens when "$tag$" follows.
  void dollar(std::size_t& at) {
    std::size_t j = at + 1;
    if (j < q.size() && is_letter(q[j])) {
      while (j < q.size() && (is_letter(q[j]) || is_digit(q[j]))) ++j;
    }
    if (j < q.size() && q[j] == '$') {
      if (state == Scan::code) {
        state = Scan::dollar_string;
        tag = q.substr(at + 1, j - at - 1);
        at = j + 1;
        return;
      }
      if (q.substr(at + 1, j - at - 1) == tag) {
        state = Scan::code;
        at = j + 1;
        return;
      }
    }
    // Outside a dollar string the "$" stands alone and what follows is read
    // again (an E'...' there is a string with escapes); inside, the closing
    // "$" of a wrong tag may open the right one.
    at = state == Scan::code ? at + 1 : j;
  }

  // After the closing quote of a string: the quote that goes on with the same
  // string after a line break, blanks and line comments ('a'\n'b' is 'ab'),
  // or npos.
  std::size_t continued_at(std::size_t from) const {
    bool line_break = false;
    std::size_t i = from;
    while (i < q.size()) {
      const char c = q[i];
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++i;
      } else if (c == '\n' || c == '\r') {
        line_break = true;
        ++i;
      } else if (c == '-' && i + 1 < q.size() && q[i + 1] == '-') {
        while (i < q.size() && q[i] != '\n' && q[i] != '\r') ++i;
      } else {
        break;
      }
    }
    return line_break && i < q.size() && q[i] == '\'' ? i : std::string_view::npos;
  }

  bool run() {
    std::size_t at = 0;
    while (at < q.size()) {
      const char c = q[at];
      switch (state) {
        case Scan::code:
          if (is_operator_char(c)) {
            word_letters = 0;
            if (!walk_run(at)) return false;
          } else if (c == '\'') {
            const bool escapes = word_letters == 1 && (q[at - 1] == 'e' || q[at - 1] == 'E');
            state = escapes ? Scan::escape_string : Scan::string;
            word_letters = 0;
            ++at;
          } else if (c == '"') {
            state = Scan::quoted_name;
            word_letters = 0;
            ++at;
          } else if (c == '$' && word_letters == 0) {
            dollar(at);
          } else {
            if (is_letter(c)) {
              ++word_letters;
            } else if (!is_digit(c) && c != '$') {
              word_letters = 0;
            }
            ++at;
          }
          break;
        case Scan::block_comment:
          if (is_operator_char(c)) {
            if (!walk_run(at)) return false;
          } else {
            ++at;
          }
          break;
        case Scan::line_comment:
          if (c == '\n' || c == '\r') state = Scan::code;
          ++at;
          break;
        case Scan::string:
        case Scan::escape_string:
          if (c == '\\' && state == Scan::escape_string) {
            at += 2;
          } else if (c == '\'') {
            if (at + 1 < q.size() && q[at + 1] == '\'') {
              at += 2;
            } else if (const auto next = continued_at(at + 1); next != std::string_view::npos) {
              at = next + 1;
            } else {
              state = Scan::code;
              ++at;
            }
          } else {
            ++at;
          }
          break;
        case Scan::quoted_name:
          if (c == '"') {
            if (at + 1 < q.size() && q[at + 1] == '"') {
              at += 2;
            } else {
              state = Scan::code;
              ++at;
            }
          } else {
            ++at;
          }
          break;
        case Scan::dollar_string:
          if (c == '$') {
            dollar(at);
          } else {
            ++at;
          }
          break;
      }
    }
    return true;
  }
};

// --- the parse check -------------------------------------------------------

// A database that only ever parses: it holds no data and reads no file.
struct Parser {
  std::unique_ptr<db::InMemoryDatabase> database;
  db::PreparedStatement serialize;
};

std::mutex parser_mutex;

db::DbResult<Parser*> parser() {
  static Parser instance;
  if (instance.database) return &instance;
  LUMVALE_TRY(auto opened, db::InMemoryDatabase::open(1));
  LUMVALE_TRY(auto stmt, opened->prepare("SELECT json_serialize_sql(CAST(? AS VARCHAR))"));
  instance.database = std::move(opened);
  instance.serialize = std::move(stmt);
  return &instance;
}

// The parse tree of `q` as DuckDB serializes it.
db::DbResult<std::string> serialize(Parser& p, std::string_view q) {
  if (!p.serialize.bind_varchar(1, q)) return unexpected(db::Error{"cannot bind the statement text"});
  LUMVALE_TRY(auto r, db::InMemoryDatabase::execute(p.serialize));
  db::DataChunk chunk = r.fetch();
  if (!chunk || chunk.size() == 0 || r.column_type(0) != DUCKDB_TYPE_VARCHAR) {
    return unexpected(db::Error{"the parser returned no text"});
  }
  duckdb_vector v = duckdb_data_chunk_get_vector(chunk.get(), 0);
  uint64_t* validity = duckdb_vector_get_validity(v);
  if (validity && !duckdb_validity_row_is_valid(validity, 0)) return unexpected(db::Error{"the parser returned NULL"});
  auto* s = static_cast<duckdb_string_t*>(duckdb_vector_get_data(v));
  return std::string(duckdb_string_t_data(s), duckdb_string_t_length(*s));
}

// The end of the JSON string whose opening quote is at `at`, past its closing
// quote; npos when it does not end.
std::size_t string_end(std::string_view json, std::size_t at) {
  for (std::size_t i = at + 1; (i = json.find('"', i)) != std::string_view::npos; ++i) {
    std::size_t backslashes = 0;
    while (json[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i + 1;
  }
  return std::string_view::npos;
}

struct Tree {
  std::size_t statements = 0;
  std::set<std::string> functions;  // lower-cased
};

// The statements of a tree that parsed, and the name of every function it
// calls: subqueries, CTEs, lambdas and table functions are all nested objects
// of it. One pass over the text that skips strings and counts brackets, as
// building the tree of a long query costs several times its parse.
std::optional<Tree> read_tree(std::string_view json) {
  constexpr std::string_view head = R"({"error":false,"statements":[)";
  constexpr std::string_view function_key = R"("function_name":)";
  if (!json.starts_with(head)) return std::nullopt;
  Tree tree;
  std::size_t depth = 2;  // in the tree's object and its list of statements
  std::size_t i = head.size();
  while (i < json.size() && depth > 0) {
    const char c = json[i];
    if (c == '"') {
      const std::size_t end = string_end(json, i);
      if (end == std::string_view::npos) return std::nullopt;
      if (json.compare(i, function_key.size(), function_key) == 0 && end == i + function_key.size() - 1) {
        const std::size_t value = end + 1;
        if (value >= json.size() || json[value] != '"') return std::nullopt;
        const std::size_t value_end = string_end(json, value);
        if (value_end == std::string_view::npos) return std::nullopt;
        const auto name = nlohmann::json::parse(json.substr(value, value_end - value), nullptr, false);
        if (!name.is_string()) return std::nullopt;
        tree.functions.insert(unicode::to_lower(name.get_ref<const std::string&>()));
        i = value_end;
      } else {
        i = end;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      if (depth == 2 && c == '{') ++tree.statements;
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
    ++i;
  }
  if (depth != 0) return std::nullopt;
  return tree;
}

AppError not_checked(std::string_view detail) {
  AppError e = validation_error("Query could not be checked");
  e.message += " (";
  e.message += detail;
  e.message += ")";
  return e;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // Only the ends are read. A well-formed last code point starts at the last
  // byte that is no continuation byte; anything else is a stray byte, which
  // is no white space, as it is not when the text is read from the front.
  const auto white_at = [&](std::size_t at, std::size_t n) {
    bool white = false;
    unicode::for_each_code_point(text.substr(at, n), [&](char32_t c, std::string_view) { white = is_white(c); });
    return white;
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = std::max<std::size_t>(1, unicode::valid_sequence_length(text.substr(begin)));
    if (!white_at(begin, n)) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t lead = end - 1;
    while (lead > begin && end - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    if (unicode::valid_sequence_length(text.substr(lead, end - lead)) != end - lead) lead = end - 1;
    if (!white_at(lead, end - lead)) break;
    end = lead;
  }
  return text.substr(begin, end - begin);
}

std::string_view statement_text(std::string_view sql) {
  std::string_view q = trim_white_space(sql);
  while (!q.empty() && q.back() == ';') q.remove_suffix(1);
  return q;
}

AppResult<Unit> validate_sql_query(std::string_view query) {
  const std::string_view t = trim_white_space(query);
  if (t.empty()) return unexpected(validation_error("Query cannot be empty"));

  const std::string n = normalize(upper_case(t));
  if (!n.starts_with("SELECT")) return unexpected(validation_error("Query must start with SELECT"));

  if (const std::string_view* keyword = forbidden_keyword(n)) {
    return unexpected(validation_error("Forbidden keyword '" + std::string(*keyword) + "' found"));
  }

  if (const auto semicolon = t.find(';'); semicolon != std::string_view::npos) {
    if (!trim_white_space(t.substr(semicolon + 1)).empty()) {
      return unexpected(validation_error("Multiple statements are not allowed"));
    }
  }
  return Unit{};
}

AppResult<Unit> check_read_only_statement(std::string_view sql) {
  if (sql.find('\0') != std::string_view::npos) {
    return unexpected(validation_error("Query cannot contain a NUL character"));
  }
  const std::string_view q = statement_text(sql);
  if (!Scanner(q).run()) {
    return unexpected(validation_error("Too many operators or comment markers in a row"));
  }

  std::lock_guard lock(parser_mutex);
  try {
    auto p = parser();
    if (!p) return unexpected(not_checked(p.error().message));
    auto text = serialize(*p.value(), q);
    if (!text) return unexpected(not_checked(text.error().message));

    if (!text.value().starts_with(R"({"error":false,)")) {
      const auto failure = nlohmann::json::parse(text.value(), nullptr, false);
      if (failure.is_discarded() || !failure.is_object()) return unexpected(not_checked("unreadable parse tree"));
      const std::string type = failure.value("error_type", "");
      const std::string detail = failure.value("error_message", "");
      if (type == "parser") {
        // The statement that runs is "CREATE TEMP TABLE ... AS " + q, whose
        // grammar accepts a tail (WITH DATA) that a SELECT alone does not:
        // such a text would run without ever being checked. DuckDB says
        // whether the whole parses by refusing to serialize what is not a
        // SELECT, with less work than it spends listing the statements.
        auto wrapped = serialize(*p.value(), "CREATE TEMP TABLE query_result AS " + std::string(q));
        if (!wrapped) return unexpected(not_checked(wrapped.error().message));
        const auto whole = nlohmann::json::parse(wrapped.value(), nullptr, false);
        if (!whole.is_object() || whole.value("error_type", "") != "parser") {
          return unexpected(validation_error("Query must be a SELECT statement"));
        }
        return Unit{};  // a plain syntax error: running it reports DuckDB's message
      }
      if (detail.starts_with("Only SELECT statements")) {
        return unexpected(validation_error("Query must be a SELECT statement"));
      }
      return unexpected(not_checked(detail.empty() ? type : detail));
    }

    const auto tree = read_tree(text.value());
    if (!tree) return unexpected(not_checked("unreadable parse tree"));
    if (tree->statements == 0) return unexpected(validation_error("Query must be a SELECT statement"));
    if (tree->statements > 1) return unexpected(validation_error("Multiple statements are not allowed"));

    for (std::string_view f : kForbiddenFunctions) {
      if (tree->functions.count(std::string(f))) {
        return unexpected(validation_error("Function '" + std::string(f) + "' is not allowed"));
      }
    }
    return Unit{};
  } catch (const std::exception& e) {
    return unexpected(not_checked(e.what()));
  }
}

}  // namespace lumvale
