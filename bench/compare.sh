#!/usr/bin/env bash
# Times morlak and uniscan side by side with the tools people use instead, on
# one file in the page cache, and says which of our speed goals hold.
#
# Usage: bench/compare.sh [--no-build]
#   Run as root the first time: scripts/bootstrap installs the missing peers
#   from Debian's packages (openssl age ccrypt gnupg ent time jq) and builds
#   build/release (--no-build skips the build and uses what is built).
#   Environment: SIZE_MIB (default 256) size of the random file; RUNS
#   (default 7) runs per tool, the best one counts; PORT_RUNS (default 2) runs
#   of the slow straight_port; START_RUNS (default 200) runs of each program
#   in the start-up comparison; BUILD_DIR (default build/release); TMPDIR, the
#   folder for the files (default /dev/shm when it has room, else /tmp).
#
# Every tool reads the same file and writes its output to a file (cat to
# /dev/null); the runs of all tools are interleaved, round after round, so
# that a slow minute of a shared machine does not fall on one tool only, and
# each run starts after a sync, so no run pays for the last one's write-back.
# MB/s counts 10^6 bytes of input per second of wall time; peak RSS comes
# from /usr/bin/time. The kernels (cipher_kernels) run once a round next to
# morlak; the data-pass goal divides the program's best rate by its kernel's
# best, each the best of the same number of rounds: the least time is the one
# least disturbed by a shared machine, whose neighbours slow a two-thread
# program and a one-thread kernel differently. The kernels' cycles per word
# come from their own calibrated clock (bench/cipher_kernels.cpp), best of the
# rounds too. uniscan's start-up on a 1000-byte file is compared with that of a
# trivial C program built here: the two run alternately, START_RUNS times
# each, and their median times are divided. Goals that fail are reported; the
# exit status is 0 whenever the measurement itself ran.
set -euo pipefail
cd "$(dirname "$0")/.."

build_first=1
case "${1:-}" in
  --no-build) build_first=0 ;;
  "") ;;
  *) echo "usage: bench/compare.sh [--no-build]" >&2; exit 2 ;;
esac
size_mib=${SIZE_MIB:-256}
runs=${RUNS:-7}
port_runs=${PORT_RUNS:-2}
start_runs=${START_RUNS:-200}
build=${BUILD_DIR:-build/release}

# ------------------------------------------------------------ peers, build
peers=(openssl age ccrypt gnupg ent time jq gcc)
if ((build_first)); then
  scripts/bootstrap release "${peers[@]}"
else
  scripts/bootstrap only "${peers[@]}"  # what is built needs nothing more
fi
morlak=$build/cipher/morlak
uniscan=$build/checker/uniscan
port=$build/bench/straight_port
histogram=$build/bench/histogram
kernels=$build/bench/cipher_kernels
for program in "$morlak" "$uniscan" "$port" "$histogram" "$kernels"; do
  [ -x "$program" ] || { echo "compare.sh: $program is not built" >&2; exit 1; }
done
morlak=$(realpath "$morlak")
uniscan=$(realpath "$uniscan")

# ------------------------------------------------------------------ inputs
size=$((size_mib << 20))
# A memory file system keeps the disk's write-back and discards out of the
# times; about eight files of the test size live there at once.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   (($(df -P -k /dev/shm | awk 'NR == 2 { print $4 }') > 8 * (size >> 10))); then
  TMPDIR=/dev/shm
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/compare.XXXXXX")
gnupg=$work/gnupg
cleanup() {
  gpgconf --homedir "$gnupg" --kill gpg-agent >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

data=$work/data
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Making a ${size_mib} MiB random file in $work ..."
head -c "$size" /dev/urandom > "$data"
head -c 1024 /dev/urandom > "$work/key"
head -c 4096 /dev/urandom > "$work/gamma"
head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$work/pass"
age-keygen -o "$work/age-id" 2>/dev/null
recipient=$(age-keygen -y "$work/age-id")
mkdir -m 700 "$gnupg"
mkdir "$work/uniscan"
ln "$data" "$work/uniscan/test2.txt"
: > "$work/uniscan/results"
cat "$data" "$work/key" "$work/gamma" > /dev/null  # into the page cache
out=$work/out

# ---------------------------------------------------------------- timing
declare -A best rss cpu failed
names=()

# measure NAME STDOUT COMMAND...: one run; keeps the best time and the highest RSS.
# Standard input is $measure_stdin, or /dev/null; $measure_output names an
# output other than $out that is to be removed first.
measure() {
  local name=$1 stdout=$2
  shift 2
  [[ -v "best[$name]" ]] || { names+=("$name"); best[$name]=; rss[$name]=0; }
  rm -f "$out" "${measure_output:-}"  # no timed truncation of an old output
  sync  # the last run's write-back is not this run's time
  local t0 t1
  t0=$(date +%s%N)
  if ! /usr/bin/time -f '%M %U %S' -o "$work/rss" "$@" < "${measure_stdin:-/dev/null}" > "$stdout" 2> "$work/stderr"; then
    echo "  $name failed: $(tail -n 2 "$work/stderr" | tr '\n' ' ')" >&2
    failed[$name]=1
    return 0
  fi
  t1=$(date +%s%N)
  local ns=$((t1 - t0)) kib user system
  read -r kib user system < <(tail -n 1 "$work/rss")
  if [ -z "${best[$name]}" ] || ((ns < best[$name])); then
    best[$name]=$ns
    cpu[$name]=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  fi
  if ((kib > rss[$name])); then rss[$name]=$kib; fi
}

declare -A kernel        # best bytes per second of each kernel
declare -A kernel_cycles # least cycles per word (NAME) and per step (NAME/step) of each kernel
core_ghz=
keep_least() {  # ARRAY KEY VALUE: keeps the smaller value
  local -n array=$1
  [ "$3" != null ] || return 0
  if [ -z "${array[$2]:-}" ] || awk -v a="$3" -v b="${array[$2]}" 'BEGIN{exit !(a < b)}'
  then array[$2]=$3; fi
}
run_kernels() {
  TMPDIR=$work "$kernels" --benchmark_out="$work/kernels.json" --benchmark_out_format=json \
    > /dev/null 2>&1 || { echo "  cipher_kernels failed" >&2; return 0; }
  local name rate word step
  while read -r name rate word step; do
    name=${name%/real_time}
    if [ -z "${kernel[$name]:-}" ] || awk -v a="$rate" -v b="${kernel[$name]}" 'BEGIN{exit !(a > b)}'
    then kernel[$name]=$rate; fi
    keep_least kernel_cycles "$name" "$word"
    keep_least kernel_cycles "$name/step" "$step"
  done < <(jq -r '.benchmarks[] | select(.run_type == "iteration" and .bytes_per_second != null)
                  | "\(.name) \(.bytes_per_second) \(.["cycles/word"]) \(.["cycles/step"])"' \
             "$work/kernels.json")
  local ghz
  ghz=$(jq -r '.benchmarks[] | select(.name | startswith("BM_core_clock")) | .GHz' "$work/kernels.json")
  if [ -n "$ghz" ] && { [ -z "$core_ghz" ] || awk -v a="$ghz" -v b="$core_ghz" 'BEGIN{exit !(a > b)}'; }
  then core_ghz=$ghz; fi
}

# ------------------------------------------------------- start-up, small file
# A trivial C program and a runner that starts two programs alternately and
# gives the median wall time of each, in microseconds.
cat > "$work/trivial.c" <<'C'
int main(void) { return 0; }
C
cat > "$work/startup.c" <<'C'
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
static double run_once(char** argv) {
  struct timespec start, end;
  int status = 0;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv);
    _exit(127);
  }
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed\n", argv[0]);
    exit(1);
  }
  return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}
static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}
int main(int argc, char** argv) {  /* RUNS PROGRAM_A ARGS... -- PROGRAM_B ARGS... */
  int runs = atoi(argv[1]), split = 2;
  while (split < argc && strcmp(argv[split], "--") != 0) ++split;
  if (runs < 1 || split >= argc - 1) return 2;
  argv[split] = NULL;
  double* a = malloc(sizeof(double) * runs);
  double* b = malloc(sizeof(double) * runs);
  for (int r = 0; r < runs; ++r) {
    a[r] = run_once(argv + 2);
    b[r] = run_once(argv + split + 1);
  }
  qsort(a, runs, sizeof *a, by_value);
  qsort(b, runs, sizeof *b, by_value);
  printf("%.1f %.1f\n", a[runs / 2], b[runs / 2]);
  return 0;
}
C
cc -O2 -o "$work/trivial" "$work/trivial.c"
cc -O2 -o "$work/startup" "$work/startup.c"
mkdir "$work/small"
head -c 1000 /dev/urandom > "$work/small/test2.txt"
: > "$work/small/results"

gpg_encrypt=(gpg --homedir "$gnupg" --batch --yes --quiet --pinentry-mode loopback
             --passphrase-file "$work/pass" --symmetric --cipher-algo AES256 -z 0 -o "$out")
"${gpg_encrypt[@]}" "$work/key"  # starts the agent outside the timed runs

# The deciphering runs read ciphertexts made here, not by the run just before
# them: a file that has only just been written reads slower on some kernels.
ct_s=$work/ct.s ct_b=$work/ct.b
"$morlak" e -s "$data" "$ct_s" "$work/key" "$work/gamma" 4 > /dev/null
"$morlak" e -b "$data" "$ct_b" "$work/key" "$work/gamma" 4 2 10000 > /dev/null
cat "$ct_s" "$ct_b" > /dev/null
for ((round = 1; round <= runs; ++round)); do
  echo "Round $round of $runs ..."
  measure "morlak e -s" /dev/null "$morlak" e -s "$data" "$out" "$work/key" "$work/gamma" 4
  measure "morlak d -s" /dev/null "$morlak" d -s "$ct_s" "$out" "$work/key" "$work/gamma" 4
  measure "morlak e -b" /dev/null "$morlak" e -b "$data" "$out" "$work/key" "$work/gamma" 4 2 10000
  measure "morlak d -b" /dev/null "$morlak" d -b "$ct_b" "$out" "$work/key" "$work/gamma" 4 2 10000
  run_kernels
  measure "uniscan (batch)" /dev/null env -C "$work/uniscan" "$uniscan" results
  if ((round <= port_runs)); then
    measure_output=$work/port.s measure "straight_port e -s" /dev/null "$port" e -s "$data" "$work/port.s" "$work/key" "$work/gamma" 4
    measure_output=$work/port.b measure "straight_port e -b" /dev/null "$port" e -b "$data" "$work/port.b" "$work/key" "$work/gamma" 4 2 10000
  fi
  measure "histogram (1 thread)" "$out" "$histogram" "$data"
  measure "ent" "$out" ent "$data"
  measure "openssl aes-256-cbc" /dev/null openssl enc -aes-256-cbc -pbkdf2 -pass "file:$work/pass" -in "$data" -out "$out"
  measure "openssl aes-256-ctr" /dev/null openssl enc -aes-256-ctr -pbkdf2 -pass "file:$work/pass" -in "$data" -out "$out"
  measure "openssl chacha20" /dev/null openssl enc -chacha20 -pbkdf2 -pass "file:$work/pass" -in "$data" -out "$out"
  measure "age (X25519)" /dev/null age -r "$recipient" -o "$out" "$data"
  measure_stdin=$data measure "ccrypt" "$out" ccrypt -e -k "$work/pass"
  measure "gpg AES256" /dev/null "${gpg_encrypt[@]}" "$data"
  measure "cat" /dev/null cat "$data"
done
rm -f "$out"
echo "Start-up on a 1000-byte file, $start_runs runs each ..."
small_us=() startup_failed=
read -r -a small_us < <(cd "$work/small" && "$work/startup" "$start_runs" "$uniscan" results -- "$work/trivial") ||
  startup_failed=1

# ------------------------------------------------------------- same bytes
declare -A same
check_same() {  # NAME FILE FILE
  if cmp -s "$2" "$3"; then same[$1]=1; else same[$1]=0; fi
}
check_same "straight_port e -s = morlak e -s" "$work/port.s" "$ct_s"
check_same "straight_port e -b = morlak e -b" "$work/port.b" "$ct_b"
"$morlak" d -s "$ct_s" "$out" "$work/key" "$work/gamma" 4 > /dev/null
check_same "morlak d -s gives the file back" "$out" "$data"
"$morlak" d -b "$ct_b" "$out" "$work/key" "$work/gamma" 4 2 10000 > /dev/null
check_same "morlak d -b gives the file back" "$out" "$data"
rm -f "$out"

# ----------------------------------------------------------------- report
mbs() {  # MB/s of a tool, or nothing when it did not run
  [ -n "${best[$1]:-}" ] && [ -z "${failed[$1]:-}" ] || return 0
  awk -v b="$size" -v ns="${best[$1]}" 'BEGIN { printf "%.1f", b / (ns / 1e9) / 1e6 }'
}
rss_mib() {  # peak RSS of a tool in MiB, or nothing when it did not run
  [ -n "${best[$1]:-}" ] && [ -z "${failed[$1]:-}" ] || return 0
  awk -v k="${rss[$1]}" 'BEGIN { printf "%.1f", k / 1024 }'
}
kernel_mbs() {
  [ -n "${kernel[$1]:-}" ] || return 0
  awk -v r="${kernel[$1]}" 'BEGIN { printf "%.1f", r / 1e6 }'
}

echo
echo "$(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "File ${size_mib} MiB in the page cache ($(df -P "$work" | awk 'NR == 2 { print $1 }')), key 1 KiB, gamma 4 KiB, gcyc 4, mcyc 2, block 10000;"
echo "best of $runs runs (straight_port: $port_runs); MB = 10^6 bytes of input; CPU s: user + system"
echo "seconds of the best run. Load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)."
echo
printf '%-24s %10s %14s %8s\n' "tool" "MB/s" "peak RSS MiB" "CPU s"
printf '%-24s %10s %14s %8s\n' "------------------------" "----------" "--------------" "--------"
for name in "${names[@]}"; do
  if [ -n "${failed[$name]:-}" ]; then
    printf '%-24s %10s %14s %8s\n' "$name" "failed" "-" "-"
  else
    printf '%-24s %10s %14s %8s\n' "$name" "$(mbs "$name")" "$(rss_mib "$name")" "${cpu[$name]}"
  fi
done
echo
kernel_cycles_of() {  # KEY: cycles to two decimals, or nothing
  [ -n "${kernel_cycles[$1]:-}" ] || return 0
  awk -v c="${kernel_cycles[$1]}" 'BEGIN { printf "%.2f", c }'
}
echo
echo "Kernels in memory, best of $runs runs; cycles from a calibrated core clock (up to $(
  awk -v g="${core_ghz:-0}" 'BEGIN { printf "%.2f", g }') GHz):"
printf '%-26s %10s %12s %12s\n' "kernel" "MB/s" "cycles/word" "cycles/step"
printf '%-26s %10s %12s %12s\n' "--------------------------" "----------" "------------" "------------"
for name in BM_stream_encipher BM_stream_decipher BM_block_encipher BM_block_decipher \
            BM_stream_encipher_uneven BM_stream_decipher_uneven BM_block_encipher_uneven \
            BM_block_decipher_uneven BM_mix_pass BM_count_bytes; do
  printf '%-26s %10s %12s %12s\n' "$name" "$(kernel_mbs "$name")" \
    "$(kernel_cycles_of "$name")" "$(kernel_cycles_of "$name/step")"
done
if [ -z "$startup_failed" ] && ((${#small_us[@]} == 2)); then
  echo
  echo "Start-up, median of $start_runs runs: uniscan on 1000 bytes ${small_us[0]} us," \
    "a trivial C program ${small_us[1]} us."
fi

held=0 total=0
verdict() {  # TEXT VALUE OP LIMIT, OP one of >= > <=
  local text=$1 value=$2 op=$3 limit=$4
  total=$((total + 1))
  if [ -z "$value" ]; then
    printf '  %-60s %8s   %s\n' "$text" "-" "NOT MEASURED"
    return 0
  fi
  if awk -v v="$value" -v l="$limit" -v op="$op" \
       'BEGIN { exit !(op == ">" ? v > l : op == "<=" ? v <= l : v >= l) }'; then
    held=$((held + 1))
    printf '  %-60s %8s   %s\n' "$text ($op $limit)" "$value" "holds"
  else
    printf '  %-60s %8s   %s\n' "$text ($op $limit)" "$value" "FAILS"
  fi
}
ratio() {  # A / B to two decimals, or nothing when either is missing
  [ -n "$1" ] && [ -n "$2" ] || return 0
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
# TOOL's best MB/s over KERNEL's best.
best_ratio() {  # TOOL KERNEL
  ratio "$(mbs "$1")" "$(kernel_mbs "$2")"
}

ctr=$(mbs "openssl aes-256-ctr")
cbc=$(mbs "openssl aes-256-cbc")
echo
echo "Goals (figure, then whether it holds):"
verdict "BM_stream_encipher cycles/word" "$(kernel_cycles_of BM_stream_encipher)" "<=" 9
verdict "BM_stream_decipher cycles/word" "$(kernel_cycles_of BM_stream_decipher)" "<=" 9
verdict "BM_block_encipher cycles/step" "$(kernel_cycles_of BM_block_encipher/step)" "<=" 9.5
verdict "BM_block_decipher cycles/step" "$(kernel_cycles_of BM_block_decipher/step)" "<=" 9.5
for pair in "morlak e -s:BM_stream_encipher" "morlak d -s:BM_stream_decipher" \
            "morlak e -b:BM_block_encipher" "morlak d -b:BM_block_decipher"; do
  tool=${pair%%:*} bench=${pair#*:}
  verdict "$tool / $bench (best / best)" "$(best_ratio "$tool" "$bench")" ">=" 0.90
done
verdict "morlak e -s / openssl aes-256-ctr" "$(ratio "$(mbs "morlak e -s")" "$ctr")" ">=" 1
verdict "morlak d -s / openssl aes-256-ctr" "$(ratio "$(mbs "morlak d -s")" "$ctr")" ">=" 1
verdict "morlak e -b / openssl aes-256-cbc" "$(ratio "$(mbs "morlak e -b")" "$cbc")" ">=" 1.3
verdict "morlak d -b / openssl aes-256-cbc" "$(ratio "$(mbs "morlak d -b")" "$cbc")" ">=" 1.3
verdict "uniscan / ent" "$(ratio "$(mbs "uniscan (batch)")" "$(mbs ent)")" ">=" 45
verdict "uniscan / cat > /dev/null" "$(ratio "$(mbs "uniscan (batch)")" "$(mbs cat)")" ">=" 0.5
verdict "uniscan on 1000 bytes / trivial C program (time)" \
  "$(ratio "${small_us[0]:-}" "${small_us[1]:-}")" "<=" 2
# Flat memory: buffers, key and gamma only, far below the file's 256 MiB.
for name in "morlak e -s" "morlak d -s" "morlak e -b" "morlak d -b" "uniscan (batch)"; do
  verdict "$name peak RSS MiB" "$(rss_mib "$name")" "<=" 64
done
for name in "straight_port e -s = morlak e -s" "straight_port e -b = morlak e -b" \
            "morlak d -s gives the file back" "morlak d -b gives the file back"; do
  verdict "$name" "${same[$name]}" ">=" 1
done
echo
echo "$held of $total goals hold."
