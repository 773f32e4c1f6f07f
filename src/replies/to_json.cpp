/*
 * Turns the reply records into JSON text by appending to one string in order. Preview and query
 * replies go through rows_reply, which builds the text before and after the rows and has
 * RowsJson::take_framed put both around the existing cell buffer, so those records are spent
 * afterwards. The other records are only read.
 */
#include "replies/to_json.h"

namespace lumvale {

std::string RowsJson::take_framed(std::string_view prefix, std::string_view suffix) && {
  std::string out = std::move(buf_);
  // The 2 stands for the array's own brackets. Reserving the final size first means the cells are
  // reallocated once at most.
  out.reserve(out.size() + prefix.size() + suffix.size() + 2);
  // Opens the gap with a single shift of the rows. For a prefix of 3 characters, four '[' go in
  // front, the next line overwrites three of them, and the fourth stays as the array's opening
  // bracket.
  out.insert(0, prefix.size() + 1, '[');
  out.replace(0, prefix.size(), prefix);
  out += ']';
  out += suffix;
  rows_ = 0;
  return out;
}

namespace {

void write_names(std::string& out, const std::vector<std::string>& names) {
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ',';
    json::write_string(out, names[i]);
  }
  out += ']';
}

// For one column a and a row_count of 2, the prefix is {"columns":["a"],"rows": and the suffix is
// ,"row_count":2} with the row array between them. Without rows that array is [].
std::string rows_reply(const std::vector<std::string>& columns, RowsJson&& rows,
                       std::string_view count_key, std::uint64_t count) {
  std::string prefix = "{\"columns\":";
  write_names(prefix, columns);
  prefix += ",\"rows\":";
  std::string suffix = ",";
  json::write_key(suffix, count_key);
  json::write_u64(suffix, count);
  suffix += '}';
  return std::move(rows).take_framed(prefix, suffix);
}

}  // namespace

void to_json(std::string& out, const ColumnInfo& c) {
  out += '{';
  json::write_key(out, "name");
  json::write_string(out, c.name);
  out += ',';
  json::write_key(out, "data_type");
  json::write_string(out, c.data_type);
  out += ',';
  json::write_key(out, "nullable");
  json::write_bool(out, c.nullable);
  out += '}';
}

std::string to_json(const ColumnInfo& c) {
  std::string out;
  to_json(out, c);
  return out;
}

std::string to_json(const ParquetInfo& info) {
  std::string out = "{\"columns\":[";
  for (std::size_t i = 0; i < info.columns.size(); ++i) {
    if (i) out += ',';
    to_json(out, info.columns[i]);
  }
  out += "],";
  json::write_key(out, "total_rows");
  json::write_u64(out, info.total_rows);
  out += '}';
  return out;
}

std::string to_json(PreviewResult&& p) {
  // The count sent is the record's total_rows, not the number of rows in the buffer.
  return rows_reply(p.columns, std::move(p.rows), "total_rows", p.total_rows);
}

std::string to_json(QueryResult&& q) {
  return rows_reply(q.columns, std::move(q.rows), "row_count", q.row_count);
}

std::string to_json(const ColumnStatistics& s) {
  std::string out = "{";
  json::write_key(out, "column_name");
  json::write_string(out, s.column_name);
  out += ',';
  json::write_key(out, "data_type");
  json::write_string(out, s.data_type);
  out += ',';
  json::write_key(out, "total_count");
  json::write_u64(out, s.total_count);
  out += ',';
  json::write_key(out, "null_count");
  json::write_u64(out, s.null_count);
  out += ',';
  json::write_key(out, "unique_count");
  json::write_optional(out, s.unique_count);
  out += ',';
  json::write_key(out, "min_value");
  json::write_optional(out, s.min_value);
  out += ',';
  json::write_key(out, "max_value");
  json::write_optional(out, s.max_value);
  out += ',';
  json::write_key(out, "mean");
  json::write_optional(out, s.mean);
  out += ',';
  json::write_key(out, "median");
  json::write_optional(out, s.median);
  out += ',';
  json::write_key(out, "std_dev");
  json::write_optional(out, s.std_dev);
  out += '}';
  return out;
}

}  // namespace lumvale
