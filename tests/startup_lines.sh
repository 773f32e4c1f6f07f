#!/usr/bin/env bash
# The real binary's start-up lines for a few argument lists.
set -u
bin=$1
fail=0
check() {
  local expected=$1; shift
  local got
  # Without a display the window cannot open (status 101); the lines come first.
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" "$@" 2>/dev/null)
  local rc=$?
  if [ "$got" != "$expected" ] || { [ $rc -ne 0 ] && [ $rc -ne 101 ]; }; then
    printf 'FAIL for args [%s]: rc=%d\n--- expected\n%s\n--- got\n%s\n' "$*" "$rc" "$expected" "$got"
    fail=1
  fi
}
check "Command line args: [\"$bin\"]"
check "Command line args: [\"$bin\", \"data.pq\"]
Found parquet file in args: data.pq" data.pq
check "Command line args: [\"$bin\", \"data.PARQUET\"]" data.PARQUET
check "Command line args: [\"$bin\", \"notes.txt\", \"data.parquet\"]" notes.txt data.parquet
check "Command line args: [\"$bin\", \"a\\\"b\\\\c.parquet\"]
Found parquet file in args: a\"b\\c.parquet" 'a"b\c.parquet'
check "Command line args: [\"$bin\", \"$(printf '\xef\xbf\xbd')x.pq\"]
Found parquet file in args: $(printf '\xef\xbf\xbd')x.pq" "$(printf '\xffx.pq')"
exit $fail
