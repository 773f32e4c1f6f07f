// Times the read-only guard of `run_query` (the textual check, then the parse
// check) against DuckDB's own json_serialize_sql of the same text, in the same
// process, over query texts of 1 MB of several shapes. See bench/README.md.

#include <duckdb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/sql_guard.h"

using namespace lumvale;

namespace {

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "bench_guard: %s\n", what.c_str());
  std::exit(2);
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// `head`, then `unit` repeated until the text has `size` bytes before `tail`.
std::string shape(const std::string& head, const std::string& unit, const std::string& tail, std::size_t size) {
  std::string s = head;
  s.reserve(size + tail.size() + unit.size());
  while (s.size() + unit.size() + tail.size() <= size) s += unit;
  return s + tail;
}

struct Case {
  std::string name;
  std::string text;
  bool duckdb = true;  // false where DuckDB's parse of this size takes far too long to run
};

std::string kb(std::size_t bytes) { return std::to_string(bytes / 1000) + " KB"; }

std::vector<Case> cases() {
  constexpr std::size_t mb = 1000 * 1000;
  std::vector<Case> out;
  out.push_back({"long comment", shape("SELECT 1 /* ", "comment ", " */", mb)});
  out.push_back({"many comments", shape("SELECT 1 ", "/* c */ ", "", mb)});
  out.push_back({"many line comments", shape("SELECT 1", "\n-- a line comment", "\n", mb)});
  out.push_back({"long string", shape("SELECT '", "string ", "'", mb)});
  out.push_back({"many strings in a list", shape("SELECT ['s'", ", 's'", "]", mb)});
  out.push_back({"many columns", shape("SELECT c0", ", c0", " FROM parquet_table", mb)});
  out.push_back({"long IN list", shape("SELECT * FROM parquet_table WHERE a IN (0", ", 1", ")", mb)});
  out.push_back({"many statements", shape("", "SELECT 1; ", "", mb)});
  out.push_back({"many words", shape("SELECT ", "word ", "", mb)});
  // DuckDB's own scanner reads these in time that grows with the square (the
  // cube for "+") of the run's length: 1 MB is out of its reach, so smaller
  // texts show its growth and the guard is timed at 1 MB as well.
  for (std::size_t size : {8000u, 16000u, 32000u}) {
    out.push_back({"many /* (" + kb(size) + ")", shape("SELECT 1 ", "/*", "", size)});
  }
  out.push_back({"many /* (1000 KB)", shape("SELECT 1 ", "/*", "", mb), false});
  out.push_back({"many */ (16 KB)", shape("SELECT 1 ", "*/", "", 16000)});
  out.push_back({"many */ (1000 KB)", shape("SELECT 1 ", "*/", "", mb), false});
  for (std::size_t size : {500u, 1000u, 2000u}) {
    out.push_back({"many + (" + std::to_string(size) + " B)", shape("SELECT 1 ", "+", " 1", size)});
  }
  out.push_back({"many + (1000 KB)", shape("SELECT 1 ", "+", " 1", mb), false});
  return out;
}

// DuckDB's parse of `text`, as the guard asks for it but in a database of its own.
struct DuckDbParse {
  duckdb_database db = nullptr;
  duckdb_connection con = nullptr;
  duckdb_prepared_statement stmt = nullptr;
  DuckDbParse() {
    duckdb_config config = nullptr;
    duckdb_create_config(&config);
    duckdb_set_config(config, "threads", "1");
    char* err = nullptr;
    if (duckdb_open_ext(":memory:", &db, config, &err) != DuckDBSuccess) die(err ? err : "open");
    duckdb_destroy_config(&config);
    if (duckdb_connect(db, &con) != DuckDBSuccess) die("connect");
    if (duckdb_prepare(con, "SELECT json_serialize_sql(CAST(? AS VARCHAR))", &stmt) != DuckDBSuccess) die("prepare");
  }
  ~DuckDbParse() {
    duckdb_destroy_prepare(&stmt);
    duckdb_disconnect(&con);
    duckdb_close(&db);
  }
  // The length of the serialized tree, read like the guard reads it.
  std::size_t run(const std::string& text) {
    duckdb_bind_varchar_length(stmt, 1, text.data(), text.size());
    duckdb_result r;
    if (duckdb_execute_prepared(stmt, &r) != DuckDBSuccess) die(duckdb_result_error(&r));
    duckdb_data_chunk chunk = duckdb_fetch_chunk(r);
    std::size_t n = 0;
    if (chunk) {
      auto* s = static_cast<duckdb_string_t*>(duckdb_vector_get_data(duckdb_data_chunk_get_vector(chunk, 0)));
      n = std::string(duckdb_string_t_data(s), duckdb_string_t_length(*s)).size();
      duckdb_destroy_data_chunk(&chunk);
    }
    duckdb_destroy_result(&r);
    return n;
  }
};

std::string guard(const std::string& text) {
  if (auto r = validate_sql_query(text); !r) return r.error().message;
  if (auto r = check_read_only_statement(text); !r) return r.error().message;
  return "passes";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  DuckDbParse duckdb;
  (void)guard("SELECT 1");  // the guard's parser database opens once, outside the clock

  std::printf("| case | bytes | guard ms | DuckDB json_serialize_sql ms | ratio | guard says |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (const Case& c : cases()) {
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    // Alternating rounds after one of each to warm up; a single slow round for
    // DuckDB where it takes seconds.
    std::vector<double> g, d;
    std::string outcome = guard(c.text);
    double first_duckdb = 0;
    if (c.duckdb) {
      const double t = now_ms();
      duckdb.run(c.text);
      first_duckdb = now_ms() - t;
    }
    const int rounds = first_duckdb > 2000 ? 1 : 5;
    for (int i = 0; i < rounds; ++i) {
      if (c.duckdb && rounds > 1) {
        const double t = now_ms();
        duckdb.run(c.text);
        d.push_back(now_ms() - t);
      }
      const double t = now_ms();
      outcome = guard(c.text);
      g.push_back(now_ms() - t);
    }
    if (c.duckdb && d.empty()) d.push_back(first_duckdb);
    const double gm = median(g);
    if (outcome.size() > 70) outcome = outcome.substr(0, 67) + "...";
    if (c.duckdb) {
      const double dm = median(d);
      std::printf("| %s | %zu | %.2f | %.2f | %.2f | %s |\n", c.name.c_str(), c.text.size(), gm, dm, gm / dm,
                  outcome.c_str());
    } else {
      std::printf("| %s | %zu | %.2f | not run | - | %s |\n", c.name.c_str(), c.text.size(), gm, outcome.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
