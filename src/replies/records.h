#pragma once
// The reply records of the data commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_writer.h"

namespace lumvale {

struct ColumnInfo {
  std::string name;
  std::string data_type;
  bool nullable = false;
};

struct ParquetInfo {
  std::vector<ColumnInfo> columns;
  std::uint64_t total_rows = 0;
};

// Rows of cell texts, kept as the JSON array they will be sent as: a result of
// millions of cells is written once, as it is read, and never held twice.
class RowsJson {
 public:
  void begin_row() {
    buf_ += rows_ == 0 ? "[" : ",[";
    first_cell_ = true;
  }
  void cell(std::string_view text) {
    if (!first_cell_) buf_ += ',';
    first_cell_ = false;
    json::write_string(buf_, text);
  }
  void end_row() {
    buf_ += ']';
    ++rows_;
  }
  std::uint64_t count() const { return rows_; }
  // Bytes of JSON written so far.
  std::size_t size() const { return buf_.size(); }
  void reserve(std::size_t n) { buf_.reserve(n); }

  // Appends the array to `out`.
  void write_to(std::string& out) const {
    out += '[';
    out += buf_;
    out += ']';
  }
  // Turns the rows into `prefix` + array + `suffix` without a second copy of
  // the cells when the buffer has room to grow in place.
  std::string take_framed(std::string_view prefix, std::string_view suffix) &&;

 private:
  std::string buf_;
  std::uint64_t rows_ = 0;
  bool first_cell_ = true;
};

struct PreviewResult {
  std::vector<std::string> columns;
  RowsJson rows;
  std::uint64_t total_rows = 0;
};

struct QueryResult {
  std::vector<std::string> columns;
  RowsJson rows;
  std::uint64_t row_count = 0;
};

struct ColumnStatistics {
  std::string column_name;
  std::string data_type;
  std::uint64_t total_count = 0;
  std::uint64_t null_count = 0;
  std::optional<std::uint64_t> unique_count;
  std::optional<std::string> min_value;
  std::optional<std::string> max_value;
  std::optional<double> mean;
  std::optional<double> median;
  std::optional<double> std_dev;
};

}  // namespace lumvale
