#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/case_names.h"
#include "support/fixtures.h"
#include "db/duckdb_handles.h"

namespace lumvale {
namespace {

// parquet is linked into the library: nothing is installed or downloaded.
TEST(DuckDb, ParquetWorksWithoutAnyExtensionInstall) {
  test::TempDir dir;
  const std::string path = dir.file("t.parquet");
  test::write_parquet(path, "SELECT range AS n FROM range(10)");
  auto database = db::InMemoryDatabase::open();
  ASSERT_TRUE(database);
  auto r = database.value()->query("SELECT sum(n) FROM parquet_scan('" + path + "')");
  ASSERT_TRUE(r) << r.error().message;
  // range(10) yields 0 to 9, which add up to 45.
  EXPECT_EQ(duckdb_value_int64(r.value().get(), 0, 0), 45);

  auto loaded = database.value()->query(
      "SELECT install_mode FROM duckdb_extensions() WHERE extension_name = 'parquet'");
  ASSERT_TRUE(loaded);
  // DuckDB allocates this string for the caller, so it has to be released with duckdb_free, after
  // the comparison has read it.
  char* mode = duckdb_value_varchar(loaded.value().get(), 0, 0);
  EXPECT_STREQ(mode, "STATICALLY_LINKED");
  duckdb_free(mode);
}

struct AbsentCase {
  std::string sql;
  std::string extension;  // not built in, and one DuckDB would fetch on its own
};

void PrintTo(const AbsentCase& c, std::ostream* os) { test::print_fields(os, "sql", c.sql, "extension", c.extension); }

class AbsentExtension : public ::testing::TestWithParam<AbsentCase> {};

// Fetching would first make the version's folder in the extension directory,
// then fail on the download (or hang on a network that never answers); loading
// alone would fail looking there. Neither may be tried.
TEST_P(AbsentExtension, IsNeverFetched) {
  test::TempDir extensions;
  auto database = db::InMemoryDatabase::open();
  ASSERT_TRUE(database);
  auto set = database.value()->query("SET extension_directory = '" + extensions.path().string() + "'");
  ASSERT_TRUE(set) << set.error().message;

  auto r = database.value()->query(GetParam().sql);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("is not in the catalog, but it exists in the " + GetParam().extension +
                                   " extension"),
            std::string::npos)
      << r.error().message;
  EXPECT_TRUE(std::filesystem::is_empty(extensions.path()));
}

INSTANTIATE_TEST_SUITE_P(Table, AbsentExtension,
                         ::testing::Values(AbsentCase{"SELECT * FROM sqlite_scan('x.db', 't')", "sqlite_scanner"},
                                           AbsentCase{"SELECT * FROM read_xlsx('x.xlsx')", "excel"},
                                           AbsentCase{"SELECT * FROM postgres_scan('', 'a', 'b')",
                                                      "postgres_scanner"}),
                         test::NameBy<&AbsentCase::extension>{});

}  // namespace
}  // namespace lumvale
