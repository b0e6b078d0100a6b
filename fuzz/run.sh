#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs them.
#   fuzz/run.sh [--seconds N] [--build-dir DIR] [TARGET...]
#       build in DIR (default build-fuzz/), then run each target (default:
#       all) for N seconds (default 600)
#   --build-only, --no-build   only build, or only run what is built
#   --compiler PATH            the clang++ to build with
#   --fresh                    start from the seed corpus alone, in a scratch
#                              folder (CTest does this)
# Seeds are read from fuzz/corpus/<target>; new inputs are kept in
# DIR/fuzz-corpus/<target>, and a crashing input is written to
# DIR/fuzz-crashes/<target>-crash-<hash> (turn it into a regression test).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
seconds=600
build=$source_dir/build-fuzz
cxx=clang++
do_build=1
do_run=1
fresh=0
targets=()
all=(regfile instance_request title_strip toc cue_image online_answer coded_audio store_salvage)

while [ $# -gt 0 ]; do
  case $1 in
  --seconds) seconds=$2; shift 2 ;;
  --build-dir) build=$2; shift 2 ;;
  --compiler) cxx=$2; shift 2 ;;
  --build-only) do_run=0; shift ;;
  --no-build) do_build=0; shift ;;
  --fresh) fresh=1; shift ;;
  -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -d "$here/corpus/$t" ] || { echo "run.sh: no fuzz target $t (${all[*]})" >&2; exit 2; }
done

if [ $do_build = 1 ]; then
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" --target "${targets[@]/#/fuzz_}"
fi
[ $do_run = 1 ] || exit 0

# libcdio's own leaks are not ours to mend.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
scratch=""
trap '[ -z "$scratch" ] || rm -rf "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
  if [ $fresh = 1 ]; then
    scratch=$(mktemp -d)
    corpus=$scratch/corpus
  else
    corpus=$build/fuzz-corpus/$t
  fi
  mkdir -p "$corpus" "$build/fuzz-crashes"
  echo "== fuzz_$t for ${seconds}s"
  quiet=()
  unwind=
  # Inputs as long as the longest answer the lookups read, so that a small
  # answer of very many objects is within reach.
  length=()
  [ "$t" = online_answer ] && length=(-max_len=4194304)
  if [ "$t" = cue_image ]; then
    # The image drive says one line per damaged image, which would flood the
    # log; closed, libFuzzer still keeps its own and the sanitizers' reports.
    quiet=(-close_fd_mask=2)
    # Whole allocation stacks, for the suppression to see libcdio's function.
    unwind=fast_unwind_on_malloc=0
  fi
  if ! ASAN_OPTIONS="${unwind}${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      "${length[@]}" "${quiet[@]}" -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t-" \
      "$corpus" "$here/corpus/$t"; then
    echo "fuzz_$t failed; the input is in $build/fuzz-crashes/" >&2
    status=1
  fi
  if [ -n "$scratch" ]; then rm -rf "$scratch"; scratch=""; fi
done
exit $status
