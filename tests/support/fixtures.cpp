/*
 * Gives a test a folder of its own and writes files of Parquet or raw bytes, the Parquet through a
 * database opened for that one call.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <vector>

#include "db/duckdb_handles.h"

namespace lumvale::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lumvale-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // With an error code, a failed removal is reported here instead of thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_parquet(const std::string& path, const std::string& select_sql, const std::string& options) {
  auto database = db::InMemoryDatabase::open();
  // A failed ASSERT returns from this function only; the caller carries on.
  ASSERT_TRUE(database) << database.error().message;
  std::string literal;
  for (char c : path) literal += c == '\'' ? std::string("''") : std::string(1, c);
  auto r = database.value()->query("COPY (" + select_sql + ") TO '" + literal + "' (FORMAT parquet" + options + ")");
  ASSERT_TRUE(r) << r.error().message;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

}  // namespace lumvale::test
