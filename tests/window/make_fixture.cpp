// Writes a Parquet file for the window tests: make_fixture <path> <select>.
#include <duckdb.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  // The program name counts too, so two arguments make 3.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <path> <select>\n", argv[0]);
    return 2;
  }
  duckdb_database db = nullptr;
  duckdb_connection con = nullptr;
  // A null path opens an in-memory database.
  if (duckdb_open(nullptr, &db) != DuckDBSuccess || duckdb_connect(db, &con) != DuckDBSuccess) {
    std::fprintf(stderr, "cannot open DuckDB\n");
    return 1;
  }
  std::string path;
  // Doubles single quotes so that the path stays one SQL literal.
  for (const char* c = argv[1]; *c; ++c) path += *c == '\'' ? std::string("''") : std::string(1, *c);
  const std::string sql = "COPY (" + std::string(argv[2]) + ") TO '" + path + "' (FORMAT parquet)";
  duckdb_result result;
  const bool ok = duckdb_query(con, sql.c_str(), &result) == DuckDBSuccess;
  // The error text belongs to the result, so it is printed before the result is destroyed.
  if (!ok) std::fprintf(stderr, "%s\n", duckdb_result_error(&result));
  // Needed after a failed query as well.
  duckdb_destroy_result(&result);
  duckdb_disconnect(&con);
  duckdb_close(&db);
  return ok ? 0 : 1;
}
