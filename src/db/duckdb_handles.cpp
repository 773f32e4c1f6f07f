/*
 * Opens, queries and tears down a private in-memory DuckDB behind the owning handle types. Opening
 * builds the configuration, creates the spill directory, opens the database and then connects; the
 * destructor undoes this in reverse. Statement runs go through one helper that puts the raw C
 * result under an owner before its state is looked at. Messages from DuckDB are copied into an
 * Error while the handle that holds them is still alive.
 */
#include "db/duckdb_handles.h"

#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

namespace lumvale::db {

namespace {

std::filesystem::path make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/lumvale-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp writes the chosen name over the X's, hence the writable, NUL-terminated copy. On
  // failure the path is empty, and both the temp_directory setting and the later removal are
  // skipped.
  if (!mkdtemp(buf.data())) return {};
  return std::filesystem::path(buf.data());
}

}  // namespace

DataChunk Result::fetch() { return DataChunk(duckdb_fetch_chunk(r_)); }

DbResult<std::unique_ptr<InMemoryDatabase>> InMemoryDatabase::open(unsigned threads) {
  // Owned from the start, so each early return below runs the destructor, which closes whatever
  // has been opened by then and removes the directory.
  std::unique_ptr<InMemoryDatabase> self(new InMemoryDatabase());
  duckdb_config config = nullptr;
  if (duckdb_create_config(&config) != DuckDBSuccess) return unexpected(Error{"cannot create a database configuration"});
  // Extensions we need are built into the library; an automatic install would
  // write into the user's home and can hang for minutes without a network.
  duckdb_set_config(config, "autoinstall_known_extensions", "false");
  duckdb_set_config(config, "autoload_known_extensions", "false");
  self->temp_dir_ = make_temp_dir();
  if (!self->temp_dir_.empty()) duckdb_set_config(config, "temp_directory", self->temp_dir_.c_str());
  if (threads != 0) duckdb_set_config(config, "threads", std::to_string(threads).c_str());

  char* err = nullptr;
  const duckdb_state st = duckdb_open_ext(":memory:", &self->db_, config, &err);
  duckdb_destroy_config(&config);
  if (st != DuckDBSuccess) {
    Error e{err ? err : "cannot open an in-memory database"};
    if (err) duckdb_free(err);
    return unexpected(std::move(e));
  }
  if (duckdb_connect(self->db_, &self->con_) != DuckDBSuccess) {
    return unexpected(Error{"cannot connect to the in-memory database"});
  }
  return self;
}

InMemoryDatabase::~InMemoryDatabase() {
  // The connection goes before its database, and the directory last, once DuckDB no longer has
  // spill files open in it. The error_code overload keeps a failed removal from throwing out of a
  // destructor.
  if (con_) duckdb_disconnect(&con_);
  if (db_) duckdb_close(&db_);
  if (!temp_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_dir_, ec);
  }
}

namespace {

// Takes ownership of what `run` fills in, whether it succeeded or not.
template <class Run>
DbResult<Result> adopt_result(Run&& run) {
  duckdb_result raw{};
  const duckdb_state st = run(&raw);
  // Adopted before the check because a failed query also fills in a result, which holds the
  // message and must be destroyed.
  Result res = Result::adopt(raw);
  if (st != DuckDBSuccess) {
    const char* e = res.error();
    return unexpected(Error{e ? e : "query failed"});
  }
  return res;
}

}  // namespace

DbResult<Result> InMemoryDatabase::query(const std::string& sql) const {
  return adopt_result([&](duckdb_result* out) { return duckdb_query(con_, sql.c_str(), out); });
}

DbResult<PreparedStatement> InMemoryDatabase::prepare(const std::string& sql) const {
  PreparedStatement stmt;
  if (duckdb_prepare(con_, sql.c_str(), stmt.out()) != DuckDBSuccess) {
    // The message belongs to the statement, which is destroyed on return; Error takes its own copy
    // first.
    const char* e = stmt.get() ? duckdb_prepare_error(stmt.get()) : nullptr;
    return unexpected(Error{e ? e : "prepare failed"});
  }
  return stmt;
}

DbResult<idx_t> InMemoryDatabase::count_statements(const std::string& sql) const {
  duckdb_extracted_statements extracted = nullptr;
  const idx_t n = duckdb_extract_statements(con_, sql.c_str(), &extracted);
  const char* e = extracted ? duckdb_extract_statements_error(extracted) : nullptr;
  std::optional<Error> failure;
  // Copied before the extracted statements, which own the text, are destroyed. Zero statements
  // without a message is a plain count of 0.
  if (n == 0 && e) failure = Error{e};
  if (extracted) duckdb_destroy_extracted(&extracted);
  if (failure) return unexpected(std::move(*failure));
  return n;
}

DbResult<Result> InMemoryDatabase::execute_streaming(const PreparedStatement& stmt) {
  return adopt_result([&](duckdb_result* out) { return duckdb_execute_prepared_streaming(stmt.get(), out); });
}

DbResult<Result> InMemoryDatabase::execute(const PreparedStatement& stmt) {
  return adopt_result([&](duckdb_result* out) { return duckdb_execute_prepared(stmt.get(), out); });
}

}  // namespace lumvale::db
