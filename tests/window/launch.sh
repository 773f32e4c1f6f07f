#!/usr/bin/env bash
# WebKitWebDriver starts this in place of the program. It sets the test's
# environment, sends the program's output to files, then becomes the program:
#   launch.sh <output prefix> <program> [NAME=value ...] -- [program args ...]
set -eu
out=$1 bin=$2
shift 2
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  export "$1"
  shift
done
[ $# -gt 0 ] && shift
exec "$bin" "$@" >"$out.out" 2>"$out.err"
