#!/usr/bin/env bash
# Checks that straight_port writes exactly what morlak writes, over input
# sizes around word and block edges, short and odd key and gamma files, and
# negative counts. Usage: bench/check_port.sh BUILD_DIR   (e.g. build/release)
set -euo pipefail
build=${1:?usage: bench/check_port.sh BUILD_DIR}
morlak=$build/cipher/morlak
port=$build/bench/straight_port
work=$(mktemp -d)
# Kept when something differs, so that the failure can be replayed.
trap '((failures == 0)) && rm -rf "$work" || echo "inputs kept in $work" >&2' EXIT

# Seeded, replayable bytes: the stream keystream of a fixed key over zeros
# (with SEED, default 1, in the key), so every run compares the same files.
seed=${SEED:-1}
printf 'check_port seed %s key' "$seed" > "$work/seed.key"
printf 'check_port seed %s gamma, at least five bytes' "$seed" > "$work/seed.gamma"
seeded() {  # bytes, file, salt
  head -c "$1" /dev/zero > "$work/zeros"
  printf '%s' "$3" >> "$work/seed.key"
  "$morlak" e -s "$work/zeros" "$2" "$work/seed.key" "$work/seed.gamma" 4 >/dev/null
}
failures=0
seeded 1024 "$work/key" key
seeded 7 "$work/key7" key7
seeded 4096 "$work/gamma" gamma
seeded 13 "$work/gamma13" gamma13

runs=0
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
  seeded "$size" "$work/in" "in$size"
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
