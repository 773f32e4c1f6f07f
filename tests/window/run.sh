#!/usr/bin/env bash
# The tests of the real window: each test file starts its own Xvfb (and
# openbox where it needs one) and drives build/lumvale through WebKitWebDriver.
#   tests/window/run.sh [test files...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${LUMVALE_BUILD_DIR:-$here/../../build}
for tool in "$build/lumvale" "$build/make_fixture"; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool: build first (scripts/build.sh)" >&2
    exit 1
  fi
done
cd "$here"
if [ $# -eq 0 ]; then set -- *.test.mjs; fi
exec node --test --test-concurrency=2 --test-timeout=120000 "$@"
