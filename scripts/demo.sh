#!/usr/bin/env bash
# Builds the sample game's content with zu-content and runs the headless
# client on it: boot, launch sequence, the sample's Lua main (and its one
# restart), 300 frames on the virtual clock (no pace: the game needs no network, so
# it is the same on every machine), a clean exit with the summary line. The
# service-platform kit that main starts calls the test service root, a closed
# loopback port: its requests are refused, and those in flight at quit end as
# "no response".
# Exits with the client's status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/apps/zu-content/zu-content" build "$root/examples/sample-game" "$work/content"
status=0
"$build/apps/zu-client/zu-client" --content "$work/content" --data "$work/data" \
  --virtual-clock --fps 60 --frames 300 || status=$?
exit "$status"
