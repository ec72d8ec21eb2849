#!/usr/bin/env bash
# Runs the fuzz targets of a build configured with -DGORBEL_FUZZ=ON, all at once:
#   tests/fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]     (targets: screen_image sprite_data script trace record_lines
#   settings)
# The seed corpora, regression inputs and data/ in the tree are only read; new inputs go to
# BUILD_DIR/fuzz-corpus/<target>. An input that fails is written to BUILD_DIR/fuzz-artifacts/;
# once the reader is fixed, copy it to tests/fuzz/regressions/<target>/ so the test suite
# replays it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-20}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(screen_image sprite_data script trace record_lines settings)

stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -1; }

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz-corpus/$t" "$build/fuzz-artifacts"
  inputs=("$build/fuzz-corpus/$t" "$here/corpus/$t")
  [ -d "$here/regressions/$t" ] && inputs+=("$here/regressions/$t")
  # The game's own files seed the two file readers too.
  if [ "$t" != script ] && [ "$t" != trace ] && [ "$t" != record_lines ] && [ "$t" != settings ] && [ -d "$here/../../data" ]; then inputs+=("$(cd "$here/../../data" && pwd)"); fi
  "$build/tests/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$t-" "${inputs[@]}" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  log="$build/fuzz-$t.log"
  if wait "${pids[$i]}"; then
    corpus=$(ls "$build/fuzz-corpus/$t" | wc -l)
    echo "fuzz_$t: ${seconds} s, $(stat number_of_executed_units "$log") inputs" \
         "($(stat average_exec_per_sec "$log")/s), $(stat new_units_added "$log") new," \
         "corpus $corpus, no findings"
  else
    echo "fuzz_$t: FOUND A FAULT (inputs in $build/fuzz-artifacts/, log $log):"
    grep -E "ERROR|SUMMARY|^$t: |Test unit written" "$log" | head -20 || tail -40 "$log"
    status=1
  fi
done
exit $status
