/*
 * Runs AppState against real files in a fresh TempDir to pin down how it loads a Parquet file,
 * keeps it and reports failures. A path goes in through ensure_file_loaded or with_connection; the
 * loaded file's database then answers queries on parquet_table, and current_file gives the path
 * text it was loaded under. A state has one current file, so the order of calls inside a test
 * decides what is cached. The last tests call classify_load_failure directly, with database
 * messages chosen by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "state/app_state.h"
#include "support/case_names.h"
#include "support/fixtures.h"

namespace lumvale {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Rows the view over the loaded file answers, as one number.
std::int64_t count_rows(AppState& state, const std::string& path) {
  // with_connection loads the path itself when it is not the current file, so no
  // ensure_file_loaded is needed before this helper, and calling it can change current_file.
  auto r = state.with_connection(path, [](const db::InMemoryDatabase& d) -> db::DbResult<std::int64_t> {
    auto res = d.query("SELECT count(*) FROM parquet_table");
    if (!res) return unexpected(res.error());
    return duckdb_value_int64(res.value().get(), 0, 0);
  });
  // No count is negative, so a failed load or query shows up as a plain mismatch in the caller's
  // EXPECT_EQ.
  return r ? *r : -1;
}

struct PathCase {
  std::string name;  // created under the temp folder; "" leaves the path as is
  std::string kind;  // "file", "dir", "none"
  // "{path}" stands for the full path, which is known only once the test has made its temp folder.
  std::string message;
  std::string user_message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase.
void PrintTo(const PathCase& c, std::ostream* os) {
  test::print_fields(os, "name", c.name, "kind", c.kind, "message", c.message, "user_message", c.user_message);
}

class PathChecks : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathChecks, RefuseBeforeAnyDatabaseWork) {
  TempDir dir;
  const auto& c = GetParam();
  const std::string path = dir.file(c.name);
  // The content is no Parquet either, so getting the extension message shows that the name was
  // refused before the content was read.
  if (c.kind == "file") test::write_bytes(path, "not parquet");
  if (c.kind == "dir") fs::create_directory(path);
  AppState state;
  auto r = state.ensure_file_loaded(path);
  ASSERT_FALSE(r);
  std::string message = c.message;
  // The 6 is the length of "{path}"; messages without the placeholder are compared as written.
  if (auto at = message.find("{path}"); at != std::string::npos) message.replace(at, 6, path);
  EXPECT_EQ(r.error().message, message);
  EXPECT_EQ(r.error().user_message, c.user_message);
  EXPECT_EQ(state.current_file(), std::nullopt);
}

const std::string kNotFound = "The selected file could not be found. Please check if the file exists and try again.";
const std::string kExt = "Please select a file with .parquet extension.";

// The extension is the text after the last dot, compared with its case: "a.parquet.bak" gives
// "bak", and "Pq" is refused although "pq" loads. A lone leading dot, as in ".parquet", counts as
// no extension, while "data." has an empty one. The folder is named x.parquet so that only its
// being a folder can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Table, PathChecks,
    ::testing::Values(PathCase{"missing.parquet", "none", "File not found: {path}", kNotFound},
                      PathCase{"x.parquet", "dir", "Not a file: {path}",
                               "The selected path is not a file. Please select a Parquet file."},
                      PathCase{"data.PARQUET", "file", "Invalid extension: PARQUET", kExt},
                      PathCase{"data.Pq", "file", "Invalid extension: Pq", kExt},
                      PathCase{"data.csv", "file", "Invalid extension: csv", kExt},
                      PathCase{".parquet", "file", "No file extension", kExt},
                      PathCase{"noext", "file", "No file extension", kExt},
                      PathCase{"data.", "file", "Invalid extension: ", kExt},
                      PathCase{"a.parquet.bak", "file", "Invalid extension: bak", kExt}),
    (test::NameBy<&PathCase::name, &PathCase::kind>{}));

// The table's rows run under the suite name Table/PathChecks, so this plain TEST can use the bare
// name without mixing two fixture classes in one suite.
TEST(PathChecks, EmptyPathAndEmbeddedNulAreNotFound) {
  AppState state;
  auto empty = state.ensure_file_loaded("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "File not found: ");

  TempDir dir;
  const std::string real = dir.file("a.parquet");
  test::write_parquet(real, "SELECT 1 AS x");
  // The explicit length 5 keeps the NUL and ".csv"; without it the literal would end at once and
  // add nothing. Were the path cut at the NUL, the real a.parquet would be found and loaded.
  const std::string with_nul = real + std::string("\0.csv", 5);
  auto r = state.ensure_file_loaded(with_nul);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "File not found: " + with_nul);
}

TEST(Loading, CachesByExactPathText) {
  TempDir dir;
  test::write_parquet(dir.file("a.parquet"), "SELECT * FROM range(3)");
  const std::string abs = dir.file("a.parquet");
  AppState state;
  ASSERT_TRUE(state.ensure_file_loaded(abs));

  // Same text: the same database answers; a temp table made in it survives.
  auto mark = state.with_connection(abs, [](const db::InMemoryDatabase& d) -> db::DbResult<Unit> {
    // The marker lives in one in-memory database only, so finding it later proves that the same
    // database is answering.
    auto r = d.query("CREATE TEMP TABLE marker AS SELECT 1");
    if (!r) return unexpected(r.error());
    return Unit{};
  });
  ASSERT_TRUE(mark);
  auto has_marker = [&](const std::string& p) {
    return state
        .with_connection(p, [](const db::InMemoryDatabase& d) -> db::DbResult<bool> {
          // has_value() turns the failed query into a plain false, so a missing marker is an
          // answer here and not an error from with_connection.
          return d.query("SELECT * FROM marker").has_value();
        })
        .value();
  };
  EXPECT_TRUE(has_marker(abs));

  // Another spelling of the same file is another load, into a new database.
  const std::string cwd = fs::current_path();
  // The working directory belongs to the whole process. The checks up to the restore are EXPECTs,
  // which carry on after a failure, so a mismatch does not leave later tests in this folder.
  fs::current_path(dir.path());
  EXPECT_FALSE(has_marker("./a.parquet"));
  EXPECT_EQ(state.current_file(), "./a.parquet");
  // The current file is "./a.parquet" by now, so this differs from the last loaded text too and
  // loads a third time.
  EXPECT_FALSE(has_marker("a.parquet"));
  EXPECT_EQ(count_rows(state, "a.parquet"), 3);
  fs::current_path(cwd);
}

TEST(Loading, AFailedLoadKeepsThePreviousFile) {
  TempDir dir;
  const std::string good = dir.file("good.parquet");
  test::write_parquet(good, "SELECT * FROM range(5)");
  const std::string bad = dir.file("bad.parquet");
  // PAR1 at both ends passes for Parquet's magic bytes, so the reader goes on to the footer length
  // in the four bytes before the last PAR1. Here they are "uet ", little-endian 544499061, far
  // more than the 36 bytes of the file.
  test::write_bytes(bad, "PAR1 this is not really parquet PAR1");
  AppState state;
  ASSERT_TRUE(state.ensure_file_loaded(good));

  auto r = state.ensure_file_loaded(bad);
  ASSERT_FALSE(r);
  // DuckDB's message names the file; the file is there, so it is its contents.
  EXPECT_TRUE(r.error().message.starts_with("Invalid file format: Invalid Input Error: Footer length error in file '" +
                                            bad + "'"))
      << r.error().message;
  EXPECT_EQ(r.error().user_message,
            "This file doesn't appear to be a valid Parquet file. Please select a different file.");
  // Checked before count_rows, which would load the good file again if it had been dropped and so
  // hide the loss.
  EXPECT_EQ(state.current_file(), good);
  EXPECT_EQ(count_rows(state, good), 5);
}

TEST(Loading, ADeletedLoadedFileFailsButStaysCached) {
  TempDir dir;
  const std::string path = dir.file("gone.parquet");
  test::write_parquet(path, "SELECT 1 AS x");
  AppState state;
  ASSERT_TRUE(state.ensure_file_loaded(path));
  fs::remove(path);
  // Being the current file does not skip the path checks: the file must still exist on each call.
  auto r = state.ensure_file_loaded(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "File not found: " + path);
  EXPECT_EQ(state.current_file(), path);
  state.clear();
  EXPECT_EQ(state.current_file(), std::nullopt);
  // Clearing a state that is already empty must simply return.
  state.clear();
}

TEST(Loading, SymlinkTakesItsOwnName) {
  TempDir dir;
  test::write_parquet(dir.file("target.data"), "SELECT * FROM range(2)");
  fs::create_symlink(dir.file("target.data"), dir.file("link.parquet"));
  AppState state;
  EXPECT_TRUE(state.ensure_file_loaded(dir.file("link.parquet")));
  // The extension is taken from the path as given: the link passes by its own name, while its
  // target, the same data, is refused for ".data".
  EXPECT_FALSE(state.ensure_file_loaded(dir.file("target.data")));
}

// A name that a glob, a home-folder expansion or a string literal would misread
// still reads exactly that one file.
class AwkwardNames : public ::testing::TestWithParam<std::string> {};

TEST_P(AwkwardNames, ReadExactlyTheNamedFile) {
  TempDir dir;
  const std::string name = GetParam();
  // Decoys that a glob over the name would also pick up.
  test::write_parquet(dir.file("a1.parquet"), "SELECT * FROM range(100)");
  // The row counts tell the readings apart: "a[12].parquet" taken as a glob would give the decoys'
  // 200 rows, and "a*.parquet" would give 100 + 100 + 7 = 207.
  test::write_parquet(dir.file("a2.parquet"), "SELECT * FROM range(100)");
  // "~/a.parquet" needs a real folder called "~"; for the other names the parent is the temp
  // folder, which is already there.
  fs::create_directories(fs::path(dir.file(name)).parent_path());
  test::write_parquet(dir.file(name), "SELECT * FROM range(7)");
  AppState state;
  EXPECT_EQ(count_rows(state, dir.file(name)), 7) << name;

  const std::string cwd = fs::current_path();
  fs::current_path(dir.path());
  // A tilde means the home folder only at the start of a path, so the absolute path above cannot
  // show that case; the bare name can.
  EXPECT_EQ(count_rows(state, name), 7) << "relative " << name;
  fs::current_path(cwd);
  EXPECT_EQ(state.current_file(), name);
}

// A single quote would end an SQL string literal early, and a doubled one would be read back as
// one quote, so both spellings are here.
INSTANTIATE_TEST_SUITE_P(Table, AwkwardNames,
                         ::testing::Values("a[12].parquet", "a*.parquet", "a?.parquet", "~a.parquet", "~/a.parquet",
                                           "it's.parquet", "a''b.pq", "back\\slash.parquet", "{a,b}.parquet",
                                           "sp ace%20.parquet", "a]1[.parquet", "Grüße.parquet"),
                         test::NameBy<>{});

TEST(WithConnection, ErrorsAndThrowsBecomeDatabaseErrors) {
  TempDir dir;
  const std::string path = dir.file("t.parquet");
  test::write_parquet(path, "SELECT 1 AS x");
  AppState state;

  auto failing = state.with_connection(path, [](const db::InMemoryDatabase& d) -> db::DbResult<Unit> {
    auto r = d.query("SELECT * FROM no_such_table");
    if (!r) return unexpected(r.error());
    return Unit{};
  });
  ASSERT_FALSE(failing);
  // rfind with position 0 matches only at the start, which leaves the rest of DuckDB's wording
  // open.
  EXPECT_EQ(failing.error().message.rfind("Database error: Catalog Error", 0), 0u) << failing.error().message;
  EXPECT_EQ(failing.error().user_message,
            "An internal error occurred. Please try again or restart the application.");

  // An exception leaving the callback comes back as an error result with its what() text, not as a
  // throw to the caller.
  auto throwing = state.with_connection(path, [](const db::InMemoryDatabase&) -> db::DbResult<Unit> {
    throw std::runtime_error("boom");
  });
  ASSERT_FALSE(throwing);
  EXPECT_EQ(throwing.error().message, "Database error: boom");
  // The lock was released and the connection kept.
  EXPECT_EQ(count_rows(state, path), 1);
}

struct ClassifyCase {
  std::string db_message;
  std::string message;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) {
  test::print_fields(os, "db_message", c.db_message, "message", c.message);
}

class LoadFailureClassification : public ::testing::TestWithParam<ClassifyCase> {};

// The file is still there: its name in the message is no sign of its absence.
TEST_P(LoadFailureClassification, OfAFileStillThereBySubstrings) {
  TempDir dir;
  const std::string path = dir.file("p.parquet");
  // The file has to exist, because the path is checked again before the message is considered;
  // otherwise each row would be "File not found".
  test::write_bytes(path, "not parquet");
  EXPECT_EQ(classify_load_failure(path, GetParam().db_message).message, GetParam().message);
}

// The first six rows contain a word or phrase, in varying case, that makes the failure one of file
// format; "out of memory" has none and stays a database error.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailureClassification,
    ::testing::Values(ClassifyCase{"IO Error: FILE is broken", "Invalid file format: IO Error: FILE is broken"},
                      ClassifyCase{"Something NOT FOUND", "Invalid file format: Something NOT FOUND"},
                      ClassifyCase{"No Such thing", "Invalid file format: No Such thing"},
                      ClassifyCase{"bad Parquet magic", "Invalid file format: bad Parquet magic"},
                      ClassifyCase{"Unknown FORMAT", "Invalid file format: Unknown FORMAT"},
                      ClassifyCase{"INVALID footer", "Invalid file format: INVALID footer"},
                      ClassifyCase{"out of memory", "Database error: out of memory"},
                      // the full lower-case mapping: the Kelvin sign folds to k, İ to i̇
                      ClassifyCase{"\u0130NVALID", "Database error: \u0130NVALID"},
                      ClassifyCase{"FİLE", "Database error: FİLE"}),
    test::NameBy<&ClassifyCase::db_message>{});

// Gone or replaced between the path checks and the load: the checks, asked
// again, say what the path is now, whatever DuckDB said.
TEST(LoadFailureClassification, OfAPathThatChangedIsWhatThePathIsNow) {
  TempDir dir;
  const std::string gone = dir.file("gone.parquet");
  // For a file still there, the first message would mean a bad format and the second a database
  // error; for a missing one both give way to the path check.
  for (const std::string db_message : {"Invalid Input Error: No magic bytes found at end of file", "out of memory"}) {
    auto e = classify_load_failure(gone, db_message);
    EXPECT_EQ(e.message, "File not found: " + gone);
    EXPECT_EQ(e.user_message, "The selected file could not be found. Please check if the file exists and try again.");
  }
  const std::string now_a_dir = dir.file("dir.parquet");
  fs::create_directory(now_a_dir);
  EXPECT_EQ(classify_load_failure(now_a_dir, "IO Error: Could not read from file").message, "Not a file: " + now_a_dir);
}

}  // namespace
}  // namespace lumvale
