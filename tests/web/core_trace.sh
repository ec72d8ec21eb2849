#!/usr/bin/env bash
# The game core built for node (node/gorbel.js of the web build) plays a headless script
# exactly as the native program does: the same trace, the same screen dumps, the same status.
#   core_trace.sh TICKS NATIVE_GORBEL NODE_GORBEL_JS DATA_DIR SCRIPT...
set -euo pipefail
ticks=$1
native=$2
nodejs=$3
data=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for script in "$@"; do
  name=$(basename "$script" .txt)
  mkdir -p "$work/$name/native" "$work/$name/node"
  native_status=0
  node_status=0
  (cd "$work/$name/native" &&
     "$native" --headless --script "$script" --ticks "$ticks" --trace trace.jsonl \
       --data "$data") ||
    native_status=$?
  (cd "$work/$name/node" &&
     node "$nodejs" --headless --script "$script" --ticks "$ticks" --trace trace.jsonl \
       --data "$data") ||
    node_status=$?
  lines=$(wc -l < "$work/$name/native/trace.jsonl")
  if [ "$native_status" != "$node_status" ]; then
    echo "$name: exit status $native_status native, $node_status on node"
    failed=1
  fi
  if ! cmp "$work/$name/native/trace.jsonl" "$work/$name/node/trace.jsonl"; then
    diff "$work/$name/native/trace.jsonl" "$work/$name/node/trace.jsonl" | head -20
    failed=1
  fi
  dumps=0
  for dump in "$work/$name/native"/*.scr; do
    [ -e "$dump" ] || continue
    dumps=$((dumps + 1))
    cmp "$dump" "$work/$name/node/$(basename "$dump")" || failed=1
  done
  if [ "$lines" -lt 10 ]; then
    echo "$name: the native run wrote only $lines trace lines"
    failed=1
  fi
  echo "$name: $lines trace lines and $dumps screen dumps compared, exit status $native_status"
done
exit $failed
