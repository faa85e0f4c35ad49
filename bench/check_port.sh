#!/usr/bin/env bash
# Checks that straight_port writes exactly what morlak writes, over input
# sizes around word and block edges, short and odd key and gamma files, and
# negative counts. Usage: bench/check_port.sh BUILD_DIR   (e.g. build/release)
set -euo pipefail
build=${1:?usage: bench/check_port.sh BUILD_DIR}
morlak=$build/cipher/morlak
port=$build/bench/straight_port
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 1024 /dev/urandom > "$work/key"
head -c 7 /dev/urandom > "$work/key7"
head -c 4096 /dev/urandom > "$work/gamma"
head -c 13 /dev/urandom > "$work/gamma13"

failures=0 runs=0
compare() {  # label, then the arguments after "e"
  local label=$1; shift
  "$morlak" e "$@" >/dev/null
  mv "$work/out" "$work/expected"
  "$port" e "$@"
  runs=$((runs + 1))
  if ! cmp -s "$work/out" "$work/expected"; then
    echo "differs: $label" >&2
    failures=$((failures + 1))
  fi
}

for size in 0 1 2 3 4 5 7 8 9 11 12 13 16 20 4095 4096 4097 10000 10001 10003 30000 40004 123457; do
  head -c "$size" /dev/urandom > "$work/in"
  for pair in "key gamma" "key7 gamma13"; do
    read -r key gamma <<<"$pair"
    for gcyc in 4 -1; do
      compare "-s size $size $key $gamma gcyc $gcyc" \
        -s "$work/in" "$work/out" "$work/$key" "$work/$gamma" "$gcyc"
      for length in 4 8 12 10000; do
        for mcyc in 2 1; do
          compare "-b size $size $key $gamma gcyc $gcyc mcyc $mcyc length $length" \
            -b "$work/in" "$work/out" "$work/$key" "$work/$gamma" "$gcyc" "$mcyc" "$length"
        done
      done
    done
  done
done

echo "$runs comparisons, $failures differ"
((failures == 0))
