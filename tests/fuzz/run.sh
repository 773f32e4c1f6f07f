#!/usr/bin/env bash
# A short fuzz run over the argument reader and the JSON writer, with address
# and undefined-behaviour checks. Any crash, leak or hang fails it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-fuzz
seconds=${LUMVALE_FUZZ_SECONDS:-30}

CC=clang CXX=clang++ cmake -S "$top" -B "$out" -DLUMVALE_FUZZ=ON -DLUMVALE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$out" -j "$(nproc)" --target args_fuzz json_writer_fuzz >/dev/null

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/args" "$corpus/writer"
printf '{"filePath":"/a.parquet","limit":100,"offset":0,"sql":"SELECT 1"}' >"$corpus/args/1"
printf '{"limit":-1,"offset":1e3,"filePath":null}' >"$corpus/args/2"
printf 'a\x80\xff"\\\n\x01\xe6\x97\xa5' >"$corpus/writer/1"

status=0
for t in args writer; do
  bin=$out/args_fuzz
  [ "$t" = writer ] && bin=$out/json_writer_fuzz
  echo "fuzzing $(basename "$bin") for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=0 -artifact_prefix="$out/" \
      "$corpus/$t" >"$corpus/$t.log" 2>&1; then
    tail -n 40 "$corpus/$t.log"
    status=1
  fi
done
[ $status -eq 0 ] && echo "fuzz: no crash, leak or hang"
exit $status
