// Every command against files of every kind DuckDB writes, and against broken
// ones: each answers its record or its exact error, and the program stays usable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/recording_responder.h"

namespace lumvale {
namespace {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

// One value of most types DuckDB stores, with NULLs and awkward values mixed in.
const char* kAllTypes = R"(
  SELECT
    (i % 2 = 0) AS bool_col,
    (i % 100)::TINYINT AS tiny, (i * 7)::SMALLINT AS small, i::INTEGER AS int_col, (i * 1000003)::BIGINT AS big,
    (i::HUGEINT * 17014118346046923173168730371588410 * (CASE WHEN i % 2 = 0 THEN -1 ELSE 1 END)) AS huge,
    (i % 200)::UTINYINT AS utiny, i::USMALLINT AS usmall, i::UINTEGER AS uint_col, (i * 99)::UBIGINT AS ubig,
    (i / 3.0)::FLOAT AS float_col,
    CASE i % 5 WHEN 0 THEN 'inf'::DOUBLE WHEN 1 THEN '-inf'::DOUBLE WHEN 2 THEN 'nan'::DOUBLE ELSE i / 7.0 END AS dbl,
    (i / 10.0)::DECIMAL(4,1) AS dec4, (i * 1.25)::DECIMAL(9,2) AS dec9, (i * 1.125)::DECIMAL(18,3) AS dec18,
    (i * 1.5)::DECIMAL(38,10) AS dec38,
    CASE WHEN i % 10 = 0 THEN NULL WHEN i % 10 = 1 THEN '' WHEN i % 10 = 2 THEN 'NULL'
         ELSE 'text ' || i || ' "q" ''s'' ' || chr(0) || ' ü' END AS str,
    ('\x00\xFF' || i::VARCHAR)::BLOB AS blob_col,
    DATE '2024-01-01' + i::INTEGER AS date_col, TIME '12:00:00' + INTERVAL (i) SECOND AS time_col,
    TIMESTAMP '2024-01-01 00:00:00' + INTERVAL (i) MINUTE AS ts, (TIMESTAMP '2024-01-01' + INTERVAL (i) SECOND)::TIMESTAMP_MS AS ts_ms,
    (TIMESTAMP '2024-01-01' + INTERVAL (i) SECOND)::TIMESTAMP_NS AS ts_ns,
    (TIMESTAMPTZ '2024-01-01 00:00:00+00' + INTERVAL (i) HOUR) AS tstz,
    INTERVAL (i) DAY AS interval_col,
    ('00000000-0000-0000-0000-' || lpad(i::VARCHAR, 12, '0'))::UUID AS uuid_col,
    [i, i + 1, NULL] AS int_list, ['a' || i, NULL] AS str_list,
    {'x': i, 'y': 'v' || i, 'z': [i]} AS struct_col,
    MAP {'k' || i: i} AS map_col,
    [{'p': i, 'q': [i::VARCHAR]}] AS nested,
    CASE WHEN i % 3 = 0 THEN NULL ELSE i END AS nullable_int
  FROM range(2000) t(i)
)";

// `rows` must equal what `select` yields, as every count is checked against it. `name` serves as
// both the file name and the test's name, so it is limited to letters, digits and underscores.
struct Kind {
  std::string name;
  std::string select;
  std::string options;  // COPY options after FORMAT parquet
  std::uint64_t rows;
};

void PrintTo(const Kind& k, std::ostream* os) {
  test::print_fields(os, "name", k.name, "select", k.select, "options", k.options, "rows", k.rows);
}

// The first group varies only the compression over the same data; the later entries vary the
// format version, the row grouping and the shape of the values.
std::vector<Kind> kinds() {
  const std::string all = kAllTypes;
  std::vector<Kind> out;
  for (const char* c : {"snappy", "gzip", "zstd", "uncompressed", "lz4", "brotli"}) {
    out.push_back({std::string("all_types_") + c, all, std::string(", COMPRESSION ") + c, 2000});
  }
  out.push_back({"all_types_v2_delta", all, ", PARQUET_VERSION V2", 2000});
  // Far more rows than one group may hold, so reads and counts have to cross row group borders.
  out.push_back({"many_row_groups", "SELECT range AS n, range % 13 AS dict FROM range(50000)", ", ROW_GROUP_SIZE 1000",
                 50000});
  out.push_back({"dictionary_strings", "SELECT 'v' || (range % 4) AS s FROM range(10000)", "", 10000});
  // 5000 true values followed by 5000 false ones: two long runs.
  out.push_back({"rle_booleans", "SELECT range < 5000 AS b FROM range(10000)", "", 10000});
  // LIMIT can simply be appended because the SELECT ends with its FROM clause. The file keeps
  // every column but has no rows, so the column checks still apply.
  out.push_back({"empty", all + " LIMIT 0", "", 0});
  return out;
}

// `dump` quotes and escapes the path. `extra` is spliced in before the closing brace, so it must
// be empty or start with a comma, as in `,"limit":7`.
std::string args(const std::string& path, const std::string& extra = "") {
  return "{\"filePath\":" + ojson(path).dump() + extra + "}";
}

// One directory serves all the parameters of the suite; the files don't collide because each kind
// has its own name.
class FileKinds : public ::testing::TestWithParam<Kind> {
 protected:
  static void SetUpTestSuite() { dir_ = new test::TempDir(); }
  static void TearDownTestSuite() { delete dir_; }
  static test::TempDir* dir_;
};
test::TempDir* FileKinds::dir_ = nullptr;

TEST_P(FileKinds, EveryCommandAnswersItsRecord) {
  const Kind& k = GetParam();
  const std::string path = dir_->file(k.name + ".parquet");
  // A fatal failure inside a helper returns only from the helper; the wrapper stops this test too,
  // before it queries a file that was not written.
  ASSERT_NO_FATAL_FAILURE(test::write_parquet(path, k.select, k.options));
  test::Backend backend;
  ::testing::internal::CaptureStderr();

  auto info = backend.call("get_parquet_info", args(path));
  ASSERT_TRUE(info && info->ok) << (info ? info->json : "unhandled");
  const ojson parsed_info = ojson::parse(info->json);
  EXPECT_EQ(parsed_info["total_rows"], k.rows);
  const auto& columns = parsed_info["columns"];
  ASSERT_FALSE(columns.empty());

  // The first page, one that runs over the end, and one asking for no rows. With 2000 rows, offset
  // 1995 leaves 5 of the 7 requested; for the empty file it lies past the end.
  for (const char* page : {R"(,"limit":100,"offset":0)", R"(,"limit":7,"offset":1995)", R"(,"limit":0,"offset":0)"}) {
    auto preview = backend.call("get_parquet_preview", args(path, page));
    ASSERT_TRUE(preview && preview->ok) << preview->json.substr(0, 300);
    const ojson p = ojson::parse(preview->json);
    EXPECT_EQ(p["columns"].size(), columns.size());
    for (const auto& row : p["rows"]) {
      ASSERT_EQ(row.size(), columns.size());
      // Cells arrive as text whatever their type, so NULLs, infinities, NaN, blobs and nested
      // values must all have become JSON strings.
      for (const auto& cell : row) ASSERT_TRUE(cell.is_string());
    }
  }

  auto query = backend.call("run_query", args(path, R"(,"sql":"SELECT * FROM parquet_table")"));
  ASSERT_TRUE(query && query->ok) << query->json.substr(0, 300);
  EXPECT_EQ(ojson::parse(query->json)["row_count"], k.rows);

  for (const auto& column : columns) {
    // The name goes through `dump` again so that it is a valid JSON string inside the arguments.
    auto stats =
        backend.call("get_column_statistics", args(path, ",\"columnName\":" + column["name"].dump()));
    ASSERT_TRUE(stats && stats->ok) << column["name"] << ": " << stats->json;
    const ojson s = ojson::parse(stats->json);
    EXPECT_EQ(s["total_count"], k.rows);
    // The record has the same ten fields for every column type, including those without a
    // meaningful number range.
    EXPECT_EQ(s.size(), 10u);
  }
  // Capturing began after the file was written, so this covers the commands alone: a successful
  // one logs nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, FileKinds, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return info.param.name; });

// Column cN holds the row number plus N, so each expected cell can be worked out from its
// position. Rows run from 0 to 238.
TEST(FileKinds, TenThousandColumns) {
  test::TempDir dir;
  const std::string path = dir.file("wide.parquet");
  std::string select = "SELECT ";
  for (int c = 0; c < 10000; ++c) select += (c ? ", " : "") + std::string("range + ") + std::to_string(c) + " AS c" + std::to_string(c);
  select += " FROM range(239)";
  test::write_parquet(path, select);
  test::Backend backend;

  auto info = backend.call("get_parquet_info", args(path));
  ASSERT_TRUE(info->ok);
  const ojson i = ojson::parse(info->json);
  EXPECT_EQ(i["columns"].size(), 10000u);
  EXPECT_EQ(i["columns"][9999]["name"], "c9999");
  EXPECT_EQ(i["total_rows"], 239);

  auto preview = backend.call("get_parquet_preview", args(path, R"(,"limit":100,"offset":200)"));
  ASSERT_TRUE(preview->ok);
  const ojson p = ojson::parse(preview->json);
  // Offset 200 of 239 rows leaves 39, fewer than the limit of 100. The last of them is row 238,
  // whose last cell is 238 + 9999 = 10237.
  ASSERT_EQ(p["rows"].size(), 39u);
  EXPECT_EQ(p["rows"][38][9999], std::to_string(238 + 9999));

  auto stats = backend.call("get_column_statistics", args(path, R"(,"columnName":"c5000")"));
  ASSERT_TRUE(stats->ok);
  // The largest row number is 238, so c5000 peaks at 5238, compared as text.
  EXPECT_EQ(ojson::parse(stats->json)["max_value"], std::to_string(238 + 5000));
}

// Broken files: the load fails with its exact sentence, nothing is cached in
// their place, and a good file works straight after.
struct Broken {
  std::string name;
  std::string user_message;
  std::string logged;  // how each of the failed commands' "[ERROR] " lines begins
};

void PrintTo(const Broken& b, std::ostream* os) {
  test::print_fields(os, "name", b.name, "user_message", b.user_message, "logged", b.logged);
}

// The file is there, so a load that fails is about its contents, whatever
// DuckDB's message says about "the file".
const std::string kInvalidSentence =
    "This file doesn't appear to be a valid Parquet file. Please select a different file.";
// Ends after the first word of the database's message, so the check does not depend on wording
// that can differ with the kind of damage.
const std::string kInvalidLogged = "[ERROR] Invalid file format: Invalid ";

class BrokenFiles : public ::testing::TestWithParam<Broken> {};

// Each broken file is made from the good one's bytes or from scratch, picked by the parameter's
// name. A new case needs its own branch below, otherwise no file exists and the answer is about a
// missing one.
TEST_P(BrokenFiles, FailWithTheirSentenceAndLeaveTheProgramUsable) {
  test::TempDir dir;
  const std::string good = dir.file("good.parquet");
  test::write_parquet(good, "SELECT range AS n FROM range(1000)");
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string broken = dir.file(GetParam().name);

  // Parquet keeps its metadata at the end of the file, so the first half has lost it.
  if (GetParam().name == "truncated.parquet") test::write_bytes(broken, bytes.substr(0, bytes.size() / 2));
  if (GetParam().name == "zero.parquet") test::write_bytes(broken, "");
  // Only the four closing magic bytes change; the size and everything before them stay as they
  // were.
  if (GetParam().name == "bad_tail_magic.parquet") test::write_bytes(broken, bytes.substr(0, bytes.size() - 4) + "ABCD");
  if (GetParam().name == "damaged_footer.parquet") {
    std::string damaged = bytes;
    // Flips bits in the 32 bytes before the last 8. Those 8 hold the footer's length and the
    // magic, so the file still looks like Parquet until its metadata is decoded.
    for (std::size_t i = damaged.size() - 40; i < damaged.size() - 8; ++i) damaged[i] ^= 0x5a;
    test::write_bytes(broken, damaged);
  }
  // The name carries an accepted extension, so it is the regular-file check that turns it down.
  if (GetParam().name == "dir.parquet") fs::create_directory(broken);
  if (GetParam().name == "text.pq") test::write_bytes(broken, "just some text\n");

  test::Backend backend;
  ::testing::internal::CaptureStderr();
  // Loads the good file first, so that there is a cached connection which a failed load could
  // wrongly displace.
  ASSERT_TRUE(backend.call("get_parquet_info", args(good))->ok);
  // Every command loads its file before doing its own work, so all four must give the same
  // sentence, even `run_query` with SQL that never touches the table.
  for (const std::string command : {"get_parquet_info", "get_parquet_preview", "run_query", "get_column_statistics"}) {
    const std::string extra = command == "get_parquet_preview" ? R"(,"limit":10,"offset":0)"
                              : command == "run_query"        ? R"(,"sql":"SELECT 1")"
                              : command == "get_column_statistics" ? R"(,"columnName":"n")"
                                                                 : "";
    auto answer = backend.call(command, args(broken, extra));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok) << command;
    EXPECT_EQ(answer->json, ojson(GetParam().user_message).dump()) << command;
    // The state swaps its connection only once the new view exists, so the good file stays current
    // after each failure.
    EXPECT_EQ(backend.call("get_current_file")->json, ojson(good).dump());
  }
  // The good file holds 0 to 999, so offset 999 returns just its last row.
  auto after = backend.call("get_parquet_preview", args(good, R"(,"limit":1,"offset":999)"));
  ASSERT_TRUE(after->ok);
  EXPECT_EQ(ojson::parse(after->json)["rows"], ojson::parse(R"([["999"]])"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  // One "[ERROR] " line for each of the four failed commands, whatever their length.
  std::size_t lines = 0;
  // Steps from one marker to the next, since a message may itself span several lines; counting
  // line breaks would give the wrong number.
  for (std::size_t at = err.find("[ERROR] "); at != std::string::npos; at = err.find("[ERROR] ", at + 1)) {
    EXPECT_EQ(err.compare(at, GetParam().logged.size(), GetParam().logged), 0) << err.substr(at, 200);
    ++lines;
  }
  EXPECT_EQ(lines, 4u) << err;
}

// The names must match the ones the test body branches on. The directory expects a different
// sentence, as it is refused before the database sees it.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFiles,
    ::testing::Values(Broken{"truncated.parquet", kInvalidSentence, kInvalidLogged},
                      Broken{"zero.parquet", kInvalidSentence, kInvalidLogged},
                      Broken{"bad_tail_magic.parquet", kInvalidSentence, kInvalidLogged},
                      Broken{"damaged_footer.parquet", kInvalidSentence, kInvalidLogged},
                      Broken{"text.pq", kInvalidSentence, kInvalidLogged},
                      Broken{"dir.parquet", "The selected path is not a file. Please select a Parquet file.",
                             "[ERROR] Not a file: "}),
    test::NameBy<&Broken::name>{});

}  // namespace
}  // namespace lumvale
