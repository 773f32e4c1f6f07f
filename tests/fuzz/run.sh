#!/usr/bin/env bash
# A short fuzz run over the argument reader, the JSON writer and the shell's
# entry for the page's calls, with address and undefined-behaviour checks. Any
# crash, leak or hang fails it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-fuzz
seconds=${LUMVALE_FUZZ_SECONDS:-30}

CC=clang CXX=clang++ cmake -S "$top" -B "$out" -DLUMVALE_FUZZ=ON -DLUMVALE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$out" -j "$(nproc)" --target args_fuzz json_writer_fuzz page_call_fuzz >/dev/null

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/args" "$corpus/writer" "$corpus/call"
printf '{"filePath":"/a.parquet","limit":100,"offset":0,"sql":"SELECT 1"}' >"$corpus/args/1"
printf '{"limit":-1,"offset":1e3,"filePath":null}' >"$corpus/args/2"
printf 'a\x80\xff"\\\n\x01\xe6\x97\xa5' >"$corpus/writer/1"
printf '{"cmd":"get_parquet_preview","args":{"filePath":"/a.parquet","limit":1,"offset":0}}' >"$corpus/call/1"
# Wrapped by the target's first three bytes: 300 levels of arrays around get_current_file's 0.
printf '\x96\x01\x1f0' >"$corpus/call/2"
# As the page once sent it: arguments 60,000 arrays deep.
{ printf '{"cmd":"get_current_file","args":'; head -c 60000 /dev/zero | tr '\0' '['
  printf 0; head -c 60000 /dev/zero | tr '\0' ']'; printf '}'; } >"$corpus/call/3"

status=0
for t in args writer call; do
  bin=$out/args_fuzz
  len=
  [ "$t" = writer ] && bin=$out/json_writer_fuzz
  # Long enough for the 60,000-level seed; the target nests deeper by itself.
  [ "$t" = call ] && bin=$out/page_call_fuzz && len=-max_len=131072
  echo "fuzzing $(basename "$bin") for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=0 -artifact_prefix="$out/" \
      $len "$corpus/$t" >"$corpus/$t.log" 2>&1; then
    tail -n 40 "$corpus/$t.log"
    status=1
  fi
done
[ $status -eq 0 ] && echo "fuzz: no crash, leak or hang"
exit $status
