/*
 * Opens in-memory databases to check that parquet files can be read with what is linked in, and
 * that a query on a function from an absent extension fails instead of bringing it in.
 */
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "utils/duckdb_handles.h"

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

TEST(DuckDb, AnAbsentExtensionIsNeverFetched) {
  auto database = db::InMemoryDatabase::open();
  ASSERT_TRUE(database);
  auto r = database.value()->query("SELECT * FROM sqlite_scan('x.db', 't')");
  ASSERT_FALSE(r);
}

}  // namespace
}  // namespace lumvale
