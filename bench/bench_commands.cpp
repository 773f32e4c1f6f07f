// Times the data commands against DuckDB running the same statements through
// its C API in the same process, and measures peak memory of each side in a
// process of its own. See bench/README.md.

#include <duckdb.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "db/row_texts.h"
#include "db/sql_text.h"
#include "dispatch/dispatch.h"
#include "replies/to_json.h"
#include "state/app_state.h"
#include "db/duckdb_handles.h"

namespace fs = std::filesystem;
using namespace lumvale;

namespace {

// Exits with status 2. In a child process, spawn sees the non-zero status and stops the whole run
// with its own message.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "bench_commands: %s\n", what.c_str());
  std::exit(2);
}

// The steady clock never runs backwards, and its starting point is arbitrary, so only the
// difference of two readings means anything.
double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- the files ---------------------------------------------------------------

std::string literal(const std::string& s) { return quote_literal(s); }

// An existing file is reused without comparing it to `select`, so after a change to a SELECT the
// old file must be deleted for the change to take effect.
void generate(const fs::path& path, const std::string& select) {
  if (fs::exists(path)) return;
  std::fprintf(stderr, "generating %s ...\n", path.c_str());
  auto database = db::InMemoryDatabase::open();
  if (!database) die(database.error().message);
  // The COPY writes under another name and the rename comes last, so an interrupted run leaves no
  // half-written file that the exists() test would take for a finished one.
  const fs::path partial = path.string() + ".partial";
  auto r = database.value()->query("COPY (" + select + ") TO '" + literal(partial) + "' (FORMAT parquet)");
  if (!r) die(r.error().message);
  fs::rename(partial, path);
}

// Ten columns of the kinds a real file holds: integers, doubles, strings of
// high and low cardinality, timestamps, decimals, lists, NULLs, booleans.
const char* kBigSelect =
    "SELECT range AS id, (hash(range) % 1000000)::INTEGER AS qty, "
    "(hash(range + 1) % 100000)::DOUBLE / 100 AS price, "
    "'name_' || (hash(range + 2) % 100000000)::VARCHAR AS name, "
    "['red', 'green', 'blue', 'black'][1 + range % 4] AS category, "
    "TIMESTAMP '2020-01-01' + to_seconds(range) AS ts, "
    "((hash(range + 3) % 10000000)::DECIMAL(18,3) / 1000)::DECIMAL(18,3) AS amount, "
    "[range % 10, range % 7, range % 3] AS tags, "
    "CASE WHEN range % 3 = 0 THEN NULL ELSE range % 1000 END AS maybe, "
    "range % 2 = 0 AS flag "
    "FROM range(10000000)";

// Every fourth column is a string and the rest are integers, so c0 is an INTEGER and c3 a VARCHAR,
// as the statistics cases expect. For range = 2, c1 is (62 + 1) % 1000 = 63 and c3 is 's6'. The
// 239 rows make offset 139 the last full page of 100.
std::string wide_select() {
  std::string s = "SELECT ";
  for (int i = 0; i < 10000; ++i) {
    if (i) s += ", ";
    if (i % 4 == 3) {
      s += "'s' || ((range * " + std::to_string(i) + ") % 97)::VARCHAR AS c" + std::to_string(i);
    } else {
      s += "((range * 31 + " + std::to_string(i) + ") % 1000)::INTEGER AS c" + std::to_string(i);
    }
  }
  return s + " FROM range(239)";
}

// --- the cases ---------------------------------------------------------------

// PageChange: what the page asks for on Next, the schema and then the rows.
enum class Kind { Info, Preview, PageChange, Query, Stats };

// cases() fills this by position, so a field added or moved here shifts the values of every entry
// there.
struct Case {
  std::string name;
  std::string file;  // "big" or "wide"
  Kind kind;
  // Read for Preview and PageChange alone; a query carries its own LIMIT in its text.
  std::uint64_t limit = 0, offset = 0;
  std::string text;  // the SQL of a query, the column of statistics
  // Timed rounds per case. It also caps the number of memory runs, see kMemoryRuns.
  int reps = 5;
  bool over_limit = false;  // the reply is past kMaxRowsJsonBytes: the command must fail cleanly
  bool fresh = false;       // each round loads the file anew, as the first call after opening it
};

// A child receives only an index and rebuilds this list to find its case, so the list must come
// out the same, in the same order, in every process.
std::vector<Case> cases() {
  return {
      {"big info", "big", Kind::Info, 0, 0, "", 9},
      {"big preview offset 0", "big", Kind::Preview, 100, 0, "", 9},
      {"big preview offset 5,000,000", "big", Kind::Preview, 100, 5000000, "", 9},
      {"big preview offset 9,999,900", "big", Kind::Preview, 100, 9999900, "", 9},
      {"big run_query 1,000,000 rows", "big", Kind::Query, 0, 0, "SELECT * FROM parquet_table LIMIT 1000000", 5},
      {"big run_query all 10,000,000 rows (over the reply limit: fails)", "big", Kind::Query, 0, 0,
       "SELECT * FROM parquet_table", 3, true},
      {"big statistics qty (INTEGER)", "big", Kind::Stats, 0, 0, "qty", 3},
      {"big statistics name (VARCHAR, ~10 M distinct)", "big", Kind::Stats, 0, 0, "name", 3},
      {"wide info", "wide", Kind::Info, 0, 0, "", 9},
      {"wide info, first call after the load", "wide", Kind::Info, 0, 0, "", 5, false, true},
      {"wide page change (info, then preview offset 100)", "wide", Kind::PageChange, 100, 100, "", 5},
      {"wide preview offset 0", "wide", Kind::Preview, 100, 0, "", 7},
      {"wide preview offset 100", "wide", Kind::Preview, 100, 100, "", 7},
      {"wide preview offset 139", "wide", Kind::Preview, 100, 139, "", 7},
      {"wide run_query all 239 rows", "wide", Kind::Query, 0, 0, "SELECT * FROM parquet_table", 5},
      {"wide statistics c0 (INTEGER)", "wide", Kind::Stats, 0, 0, "c0", 7},
      {"wide statistics c3 (VARCHAR)", "wide", Kind::Stats, 0, 0, "c3", 7},
      {"wide statistics c0, first call after the load", "wide", Kind::Stats, 0, 0, "c0", 5, false, true},
  };
}

// --- DuckDB alone: the same statements, rows fetched but never read ----------

struct Statement {
  std::string sql;
  // Run executes the statement to its end and fetches nothing. The other two stream the result:
  // AllChunks drains it, FirstChunk stops after one chunk, which is enough for a statement that
  // yields a single row.
  enum { Run, AllChunks, FirstChunk } read;
};

// Works on the bare C API, so the timing holds DuckDB's work and the fetching but no conversion of
// values. Any failure ends the process.
void run_plain(duckdb_connection con, const Statement& s) {
  duckdb_prepared_statement stmt = nullptr;
  if (duckdb_prepare(con, s.sql.c_str(), &stmt) != DuckDBSuccess) die(duckdb_prepare_error(stmt));
  duckdb_result r{};
  // A streaming result is produced while it is being fetched, so the work of an AllChunks
  // statement is complete only once the loop below has drained it.
  const duckdb_state st = s.read == Statement::Run ? duckdb_execute_prepared(stmt, &r)
                                                    : duckdb_execute_prepared_streaming(stmt, &r);
  if (st != DuckDBSuccess) die(duckdb_result_error(&r));
  if (s.read != Statement::Run) {
    while (duckdb_data_chunk c = duckdb_fetch_chunk(r)) {
      const bool first_only = s.read == Statement::FirstChunk;
      duckdb_destroy_data_chunk(&c);
      if (first_only) break;
    }
    // A null chunk ends the loop both at the end of the rows and on an error raised midway; the
    // error text tells the two apart.
    if (s.read == Statement::AllChunks && duckdb_result_error(&r)) die(duckdb_result_error(&r));
  }
  duckdb_destroy_result(&r);
  duckdb_destroy_prepare(&stmt);
}

// Builds the select list that turns each column into text. With `aliases_as_index` the second
// column is named col_1, otherwise it keeps its own quoted name.
std::string cast_list(const std::vector<std::string>& names, bool aliases_as_index) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) list += ", ";
    const std::string q = quote_identifier(names[i]);
    list += "CAST(" + q + " AS VARCHAR) as " + (aliases_as_index ? "col_" + std::to_string(i) : q);
  }
  return list;
}

// The statements of one command in order. Texts that depend on earlier
// results are built here, outside the timing.
std::vector<Statement> statements_of(const Case& c, const db::InMemoryDatabase& database) {
  const Statement count{"SELECT COUNT(*) FROM parquet_table", Statement::FirstChunk};
  const Statement describe{"DESCRIBE parquet_table", Statement::AllChunks};
  switch (c.kind) {
    case Kind::Info: return {count, describe};
    case Kind::Preview:
    case Kind::PageChange: {
      // Describes the live view, so parquet_table must already exist in `database`; open_baseline
      // creates it first.
      auto names = read_first_texts(database, "DESCRIBE parquet_table");
      if (!names) die(names.error().message);
      const Statement page{"SELECT " + cast_list(*names, false) + " FROM parquet_table LIMIT " +
                               std::to_string(c.limit) + " OFFSET " + std::to_string(c.offset),
                           Statement::AllChunks};
      // The pair count and describe appears twice: once for the info call and once for the preview
      // that follows it. The page's SELECT has to stay last, because floor_of takes the last
      // element.
      if (c.kind == Kind::PageChange) return {count, describe, count, describe, page};
      return {count, describe, page};
    }
    case Kind::Query: {
      // LIMIT 0 gives a table with the query's columns and no rows, so the names can be read
      // without storing the query's result.
      if (!run_statement(database, "CREATE TEMP TABLE bench_names AS SELECT * FROM (" + c.text + ") LIMIT 0")) {
        die("names");
      }
      auto names = read_first_texts(database, "DESCRIBE bench_names");
      if (!names) die(names.error().message);
      (void)run_statement(database, "DROP TABLE bench_names");
      // The list runs many times on one connection. The drops at both ends let each round create
      // query_result afresh and keep an earlier result from staying in memory.
      return {{"DROP TABLE IF EXISTS query_result", Statement::Run},
              {"CREATE TEMP TABLE query_result AS " + c.text, Statement::Run},
              {"DESCRIBE query_result", Statement::AllChunks},
              {"SELECT " + cast_list(*names, true) + " FROM query_result", Statement::AllChunks},
              {"DROP TABLE IF EXISTS query_result", Statement::Run}};
    }
    case Kind::Stats: {
      const std::string q = quote_identifier(c.text);
      // The distinct count stops at LIMIT 10001: a column with 97 values gives 97, while one with
      // millions gives 10001, which can only be read as "more than 10,000".
      std::vector<Statement> s = {
          {"SELECT data_type FROM information_schema.columns WHERE table_name = 'parquet_table' AND column_name = '" +
               quote_literal(c.text) + "'",
           Statement::FirstChunk},
          {"SELECT COUNT(*), COUNT(*) - COUNT(" + q + ") FROM parquet_table", Statement::FirstChunk},
          {"SELECT COUNT(*) FROM (SELECT DISTINCT " + q + " FROM parquet_table LIMIT 10001)", Statement::FirstChunk},
          {"SELECT CAST(MIN(" + q + ") AS VARCHAR) FROM parquet_table", Statement::FirstChunk},
          {"SELECT CAST(MAX(" + q + ") AS VARCHAR) FROM parquet_table", Statement::FirstChunk}};
      // The type query is also run here, untimed, because its answer decides whether the average
      // and percentile statements belong to the list.
      auto type = FirstRow::of(database, s[0].sql);
      if (!type) die(type.error().message);
      const auto t = type.value().text_or_null(0);
      // Looks for a part of the type's name, so DECIMAL(18,3) matches DECIMAL in spite of its
      // suffix, and VARCHAR matches none of the parts. A NULL or missing type counts as not
      // numeric.
      const auto has = [&](const char* part) { return t && *t && (**t).find(part) != std::string::npos; };
      if (has("INT") || has("FLOAT") || has("DOUBLE") || has("DECIMAL") || has("NUMERIC")) {
        s.push_back({"SELECT AVG(" + q + "), STDDEV(" + q + ") FROM parquet_table", Statement::FirstChunk});
        s.push_back({"SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY " + q + ") FROM parquet_table",
                     Statement::FirstChunk});
      }
      return s;
    }
  }
  return {};
}

// Applies the same name parts as the Stats case of statements_of. The two lists must stay equal,
// or the baseline and the floor would class the same column differently.
bool numeric_column(const db::InMemoryDatabase& database, const std::string& column) {
  auto type = FirstRow::of(database,
                           "SELECT data_type FROM information_schema.columns WHERE table_name = 'parquet_table' AND "
                           "column_name = '" + quote_literal(column) + "'");
  if (!type) die(type.error().message);
  const auto t = type.value().text_or_null(0);
  const auto has = [&](const char* part) { return t && *t && (**t).find(part) != std::string::npos; };
  return has("INT") || has("FLOAT") || has("DOUBLE") || has("DECIMAL") || has("NUMERIC");
}

// The least DuckDB does for the same answer: the footer for a description,
// the page's SELECT alone for a page, one statement for every figure. None
// for a query.
std::vector<Statement> floor_of(const Case& c, const db::InMemoryDatabase& database, const std::string& path) {
  // Scans the file directly instead of going through the parquet_table view.
  const std::string file = "parquet_scan('" + parquet_scan_literal(path) + "')";
  const std::string lit = "'" + quote_literal(path) + "'";
  switch (c.kind) {
    case Kind::Info:
      return {{"SELECT name, type FROM parquet_schema(" + lit + ")", Statement::AllChunks},
              {"SELECT num_rows FROM parquet_file_metadata(" + lit + ")", Statement::AllChunks}};
    case Kind::Preview:
    // Builds the full list and keeps only its last statement, the SELECT of the page, without the
    // counts and descriptions before it.
    case Kind::PageChange: return {statements_of(c, database).back()};
    case Kind::Stats:
      return {{combined_statistics_sql(quote_identifier(c.text), file, numeric_column(database, c.text)),
               Statement::FirstChunk}};
    // An empty floor makes child_times skip the measurement and report 0, which main prints as
    // blank cells.
    case Kind::Query: return {};
  }
  return {};
}

const char* floor_name(Kind kind) {
  switch (kind) {
    case Kind::Info: return "the file's footer";
    case Kind::Preview:
    case Kind::PageChange: return "the page's SELECT alone";
    case Kind::Stats: return "one statement, straight from the file";
    case Kind::Query: return "";
  }
  return "";
}

// --- the command, as dispatch runs it, up to the reply text ------------------

std::size_t run_command(const Case& c, AppState& state, const std::string& path) {
  // Each branch ends by building the JSON text, so the cost of serializing is part of the
  // command's time, and the size returned is the reply's bytes. An unexpected error ends the
  // process, since a failed command has no time worth comparing.
  switch (c.kind) {
    case Kind::Info: {
      auto r = get_parquet_info(state, path);
      if (!r) die(r.error().message);
      return to_json(*r).size();
    }
    case Kind::Preview: {
      auto r = get_parquet_preview(state, path, c.limit, c.offset);
      if (!r) die(r.error().message);
      return to_json(std::move(r).value()).size();
    }
    case Kind::PageChange: {
      auto info = get_parquet_info(state, path);
      if (!info) die(info.error().message);
      // The page change makes two replies; their sizes are added up.
      std::size_t n = to_json(*info).size();
      auto r = get_parquet_preview(state, path, c.limit, c.offset);
      if (!r) die(r.error().message);
      return n + to_json(std::move(r).value()).size();
    }
    case Kind::Query: {
      auto r = run_query(state, path, c.text);
      if (c.over_limit) {
        // Here success is the failure: the command must return an error that contains "Result too
        // large". Any other error stops the run too.
        if (r || r.error().message.find("Result too large") == std::string::npos) die("the reply limit did not hold");
        // No reply was built, so 0 bytes are reported; main tests for this before it divides by
        // the size.
        return 0;
      }
      if (!r) die(r.error().message);
      return to_json(std::move(r).value()).size();
    }
    case Kind::Stats: {
      auto r = get_column_statistics(state, path, c.text);
      // This command's error is passed to die as it is, where the other commands' errors carry a
      // message field.
      if (!r) die(r.error());
      return to_json(*r).size();
    }
  }
  return 0;
}

// The statements are plain text and not bound to `database`, so a fresh round can run the same
// list in another database that has the same view.
struct Baseline {
  std::unique_ptr<db::InMemoryDatabase> database;
  std::vector<Statement> statements;
  std::vector<Statement> floor;
};

// A view stores the query and no rows, so every statement on parquet_table scans the file.
std::string view_sql(const std::string& path) {
  return "CREATE VIEW parquet_table AS SELECT * FROM parquet_scan('" + parquet_scan_literal(path) + "')";
}

Baseline open_baseline(const Case& c, const std::string& path) {
  auto d = db::InMemoryDatabase::open();
  if (!d) die(d.error().message);
  Baseline b{std::move(d).value(), {}, {}};
  // The view must exist before the next two calls, because statements_of describes parquet_table
  // and numeric_column looks up its columns.
  if (!b.database->query(view_sql(path))) die("view");
  b.statements = statements_of(c, *b.database);
  b.floor = floor_of(c, *b.database, path);
  return b;
}

// A fresh case starts from a database of its own, as a load does.
void run_baseline(const Baseline& b, const Case& c, const std::string& path) {
  // Opening the database, creating the view and closing the database on return all happen inside
  // the caller's timing, to match run_command_round, which builds and drops a new AppState.
  if (c.fresh) {
    auto d = db::InMemoryDatabase::open();
    if (!d) die(d.error().message);
    if (!d.value()->query(view_sql(path))) die("view");
    for (const auto& s : b.statements) run_plain(d.value()->connection(), s);
    return;
  }
  for (const auto& s : b.statements) run_plain(b.database->connection(), s);
}

// Uses the baseline's long-lived database even for a fresh case, so the floor never includes
// opening one.
void run_floor(const Baseline& b) {
  for (const auto& s : b.floor) run_plain(b.database->connection(), s);
}

// For a fresh case the given `state` is left untouched. The local one is destroyed before the
// return, so both its load and its teardown are timed.
std::size_t run_command_round(const Case& c, AppState& state, const std::string& path) {
  if (!c.fresh) return run_command(c, state, path);
  AppState fresh;
  return run_command(c, fresh, path);
}

// Gives 0 when the status file cannot be opened or has no VmRSS line.
long rss_kb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    // The number follows the six characters of the label: for "VmRSS:   20480 kB", atol skips the
    // blanks, stops before the unit and gives 20480.
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  }
  std::fclose(f);
  return kb;
}

// --- a child per measurement ---------------------------------------------------

// Times: alternating rounds of DuckDB alone and of the command, after one
// round of each to warm the file's pages and load the view.
int child_times(const Case& c, const std::string& path, FILE* out) {
  Baseline b = open_baseline(c, path);
  AppState state;
  // The page describes a file as it opens it, before any other command.
  if (!get_parquet_info(state, path)) die("info");
  // One untimed round of each side; none of these three calls enters the figures.
  run_baseline(b, c, path);
  run_floor(b);
  std::size_t reply = run_command_round(c, state, path);
  std::vector<double> base, floor, cmd, hand_back;
  // Alternating the sides within a round spreads slow drift of the machine, such as a change of
  // clock speed, over all of them instead of loading it onto one.
  for (int i = 0; i < c.reps; ++i) {
    double t0 = now_ms();
    run_baseline(b, c, path);
    base.push_back(now_ms() - t0);
    if (!b.floor.empty()) {
      t0 = now_ms();
      run_floor(b);
      floor.push_back(now_ms() - t0);
    }
    t0 = now_ms();
    reply = run_command_round(c, state, path);
    cmd.push_back(now_ms() - t0);
    // What dispatch does after every command, once the reply has gone.
    t0 = now_ms();
    // Timed apart from the command, so its cost shows in a column of its own and not in the
    // command's time.
    hand_back_memory();
    hand_back.push_back(now_ms() - t0);
  }
  // Once sorted, the middle element is the median and the front the fastest round: with 9 rounds
  // the median is index 4. Only `floor` can be empty, hence the test below.
  std::sort(base.begin(), base.end());
  std::sort(cmd.begin(), cmd.end());
  std::sort(floor.begin(), floor.end());
  std::sort(hand_back.begin(), hand_back.end());
  const double floor_median = floor.empty() ? 0 : floor[floor.size() / 2];
  // Seven values in a fixed order. The sscanf in main reads them by position, so both formats must
  // change together.
  std::fprintf(out, "%f %f %f %f %zu %f %f\n", base[base.size() / 2], cmd[cmd.size() / 2], base.front(), cmd.front(),
               reply, floor_median, hand_back[hand_back.size() / 2]);
  return 0;
}

// Memory: one side only, once, from a fresh process. The command's side also
// reports its resident size with the file loaded before the command and
// after it, once dispatch would have handed memory back.
int child_memory(const Case& c, const std::string& path, bool command, FILE* out) {
  // The file is loaded and memory handed back before the first reading, so the difference between
  // the two sizes belongs to the command and not to the load.
  if (command) {
    AppState state;
    if (!get_parquet_info(state, path)) die("info");
    hand_back_memory();
    const long before = rss_kb();
    run_command(c, state, path);
    hand_back_memory();
    std::fprintf(out, "%ld %ld\n", before, rss_kb());
  } else {
    // This side prints nothing; the parent takes its peak from the resource usage of the process.
    Baseline b = open_baseline(c, path);
    run_baseline(b, c, path);
  }
  return 0;
}

// An upper bound: a case with 9 timed rounds gets 5 memory runs per side, one with 3 gets 3.
constexpr int kMemoryRuns = 5;

struct ChildResult {
  std::string output;
  long max_rss_kb = 0;
};

// Runs this program again with `args` as its whole argv, collects what it writes to fd 3 and
// returns that with its peak memory. The case index must be args[2], which the failure message
// prints.
ChildResult spawn(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) die("pipe");
  const pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    // The result pipe becomes fd 3 whatever numbers pipe() chose.
    const int w = dup(fds[1]);
    // The duplicate `w` was made first, so both originals can go even if one of them is 3. With a
    // pipe on 3 and 4, w may be 5: 3 and 4 are closed, 5 is copied to 3, then 5 is closed.
    close(fds[0]);
    close(fds[1]);
    dup2(w, 3);
    // If dup already gave 3, that descriptor is the result pipe itself and must stay open.
    if (w != 3) close(w);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only when execv fails. _exit skips the flushing of stdio buffers copied from the
    // parent, which would otherwise print the parent's pending output twice.
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop below would never see the end of the
  // pipe.
  close(fds[1]);
  ChildResult r;
  char buf[4096];
  // The pipe is drained before the wait, so a child can never block on a full pipe while the
  // parent waits for it to exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, n);
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where the total for all children would mix in the
  // peaks of earlier ones. On Linux ru_maxrss is in kilobytes.
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("a child failed: " + args[2]);
  r.max_rss_kb = usage.ru_maxrss;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir = LUMVALE_BENCH_OUT;
  std::string only;
  bool floors_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A child leaves from inside this loop, so it never generates files or prints the table.
    if (a == "--child" && i + 3 < argc) {
      // --child <case index> <times|command|baseline> <path>
      const Case c = cases().at(std::stoul(argv[i + 1]));
      const std::string mode = argv[i + 2];
      const std::string path = argv[i + 3];
      // Descriptor 3 is set up by spawn; a child started by hand needs it open for writing.
      FILE* out = fdopen(3, "w");
      if (!out) die("no result pipe");
      // Any mode other than "times" and "command" measures the baseline's memory.
      const int rc = mode == "times" ? child_times(c, path, out) : child_memory(c, path, mode == "command", out);
      std::fclose(out);
      return rc;
    }
    if (a == "--out" && i + 1 < argc) out_dir = argv[++i];
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--floors") floors_only = true;
    else die("usage: bench_commands [--out DIR] [--only TEXT] [--floors]");
  }

  fs::create_directories(out_dir);
  const std::string big = (fs::path(out_dir) / "big.parquet").string();
  const std::string wide = (fs::path(out_dir) / "wide.parquet").string();
  // Both files are made here, before the first child starts, because children only open the path
  // they are given.
  generate(big, kBigSelect);
  generate(wide, wide_select());

  if (floors_only) {
    // For the round trips through the window: the floor of each case, one
    // line each, "<median ms>\t<case>".
    const auto all = cases();
    for (const auto& c : all) {
      if ((!only.empty() && c.name.find(only) == std::string::npos)) continue;
      Baseline b = open_baseline(c, c.file == "big" ? big : wide);
      // Query cases have no floor and so get no line.
      if (b.floor.empty()) continue;
      // An untimed round to warm up, as in child_times.
      run_floor(b);
      std::vector<double> t;
      for (int k = 0; k < c.reps; ++k) {
        const double t0 = now_ms();
        run_floor(b);
        t.push_back(now_ms() - t0);
      }
      std::sort(t.begin(), t.end());
      std::printf("%.1f\t%s\n", t[t.size() / 2], c.name.c_str());
      std::fflush(stdout);
    }
    return 0;
  }

  std::printf("cores (online): %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  // File sizes are in units of 1,000,000 bytes, while the memory columns below divide by 1024
  // twice.
  std::printf("big.parquet: %.1f MB, wide.parquet: %.1f MB\n\n", fs::file_size(big) / 1e6, fs::file_size(wide) / 1e6);
  std::printf(
      "| case | DuckDB ms | command ms | ratio | ratio of fastest | floor | floor ms | ratio to floor | reply bytes "
      "| DuckDB peak MB | command peak MB | extra MB | extra / reply | RSS before MB | RSS after MB | after / before "
      "| hand-back ms |\n");
  std::printf("|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::fflush(stdout);

  const auto all = cases();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    const std::string path = c.file == "big" ? big : wide;
    // Serves only as the child's argv[0]; the program that spawn starts is found through
    // /proc/self/exe.
    const std::string self = argv[0];
    const auto times = spawn({self, "--child", std::to_string(i), "times", path});
    double base_ms = 0, cmd_ms = 0, base_min = 0, cmd_min = 0, floor_ms = 0, hand_back_ms = 0;
    std::size_t reply = 0;
    // Anything but seven parsed values ends the run, so a row is never printed from partial times.
    if (std::sscanf(times.output.c_str(), "%lf %lf %lf %lf %zu %lf %lf", &base_ms, &cmd_ms, &base_min, &cmd_min, &reply,
                    &floor_ms, &hand_back_ms) != 7) {
      die("no times");
    }
    // DuckDB's own peak moves by tens of MB from run to run: the median of
    // several fresh processes per side.
    std::vector<long> base_kb, cmd_kb, before_kb, after_kb;
    const int runs = std::min(kMemoryRuns, c.reps);
    for (int k = 0; k < runs; ++k) {
      base_kb.push_back(spawn({self, "--child", std::to_string(i), "baseline", path}).max_rss_kb);
      const auto command = spawn({self, "--child", std::to_string(i), "command", path});
      cmd_kb.push_back(command.max_rss_kb);
      long before = 0, after = 0;
      if (std::sscanf(command.output.c_str(), "%ld %ld", &before, &after) != 2) die("no resident sizes");
      before_kb.push_back(before);
      after_kb.push_back(after);
    }
    // Each list is sorted by itself, so the median before and the median after may come from
    // different runs. With 5 runs the median is index 2, with 3 it is index 1.
    std::sort(base_kb.begin(), base_kb.end());
    std::sort(cmd_kb.begin(), cmd_kb.end());
    std::sort(before_kb.begin(), before_kb.end());
    std::sort(after_kb.begin(), after_kb.end());
    const long mem_base = base_kb[runs / 2], mem_cmd = cmd_kb[runs / 2];
    const long rss_before = before_kb[runs / 2], rss_after = after_kb[runs / 2];
    // In bytes, to be divided by the reply's size. Peaks of 200,000 and 300,000 KB give
    // 102,400,000, printed as +97.7 MB; the value is negative when the command peaks lower.
    const double extra = (mem_cmd - mem_base) * 1024.0;
    // Stands for three table cells, so the blank form needs its two inner bars to keep the later
    // columns in place.
    char floor_cells[256] = " | | ";
    if (floor_ms > 0) {
      std::snprintf(floor_cells, sizeof floor_cells, "%s | %.1f | %.2f", floor_name(c.kind), floor_ms, cmd_ms / floor_ms);
    }
    std::printf("| %s | %.1f | %.1f | %.2f | %.2f | %s | %zu | %.0f | %.0f | %+.1f | %.2f | %.0f | %.0f | %.2f | %.1f |\n",
                c.name.c_str(), base_ms, cmd_ms, cmd_ms / base_ms, cmd_min / base_min, floor_cells, reply,
                mem_base / 1024.0, mem_cmd / 1024.0, extra / 1048576.0, reply ? extra / static_cast<double>(reply) : 0.0,
                rss_before / 1024.0, rss_after / 1024.0, static_cast<double>(rss_after) / static_cast<double>(rss_before),
                hand_back_ms);
    // Shows each row as soon as its case is done, even when the output goes to a file or a pipe.
    std::fflush(stdout);
  }
  return 0;
}
