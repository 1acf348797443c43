#!/usr/bin/env bash
# Runs the headless client on the sample content and exits with its status.
set -euo pipefail
build=${1:-build}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
exec "$build/apps/zu-client/zu-client" --data "$data" --virtual-clock --fps 60 --frames 300
