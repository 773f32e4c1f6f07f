#pragma once
// Parquet files written by DuckDB itself, in a temporary folder per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lumvale::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes the rows of `select_sql` to `path` as Parquet, with further COPY
// options such as ", COMPRESSION zstd"; fails the test on failure.
void write_parquet(const std::string& path, const std::string& select_sql, const std::string& options = "");

// Writes raw bytes to a file.
void write_bytes(const std::string& path, const std::string& bytes);

}  // namespace lumvale::test
