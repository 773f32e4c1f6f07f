#pragma once
// The read-only gate in front of `run_query`: a textual check first, then a
// parse by DuckDB for what text alone cannot see.

#include <string_view>

#include "errors/app_error.h"

namespace lumvale {

// Decides from the text alone whether `query` is one read-only SELECT. It knows
// no string literals, quoted names or nested comments, and so refuses some
// harmless texts (a string holding ' delete ') on purpose.
AppResult<Unit> validate_sql_query(std::string_view query);

// `text` without leading or trailing Unicode White_Space.
std::string_view trim_white_space(std::string_view text);

// The statement that runs: the text trimmed, then stripped of every trailing
// ";". White space that this uncovers stays.
std::string_view statement_text(std::string_view sql);

// Refuses what slips past the textual guard: a NUL (the C API would run the
// text cut short), more than one statement, anything but a SELECT, and calls
// of functions that write files, change the session or run SQL of their own.
// DuckDB parses the statement without running it, unless a run of operator
// characters holds so many tokens that its parse would take minutes. A syntax
// error is let through, so that running it reports DuckDB's own message.
AppResult<Unit> check_read_only_statement(std::string_view sql);

}  // namespace lumvale
