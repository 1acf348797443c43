#!/bin/sh
# The client on the sample content: the kit's level notice, its
# configuration loaded (no error) and a clean exit, with the app secret in no
# line; then the same content without the configuration: exactly one error.
# Usage: tessel_client_e2e.sh <zu-content> <zu-client> <sample source folder>
set -eu
content_tool=$1
client=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$content_tool" build "$source" "$work/content" > /dev/null
secret=$(sed -n 's/.*"appSecret": *"\([^"]*\)".*/\1/p' "$work/content/Resources/TesselCoreConfig.json")
[ -n "$secret" ] || { echo "the sample content has no app secret"; exit 1; }

run() {
  "$client" --content "$work/content" --data "$work/data" --virtual-clock --frames 60 --fail-on-error \
    > "$work/out.txt" 2>&1
}

run || { cat "$work/out.txt"; echo "the client did not exit cleanly"; exit 1; }
grep -q "Set Log level to ==> WARN" "$work/out.txt" || { echo "no level notice"; exit 1; }
if grep -q "TesselCoreConfig not found!" "$work/out.txt"; then echo "the configuration was not loaded"; exit 1; fi
if grep -qF "$secret" "$work/out.txt"; then echo "a line shows the app secret"; exit 1; fi
grep -q "clean exit" "$work/out.txt" || { echo "no clean exit"; exit 1; }

rm "$work/content/Resources/TesselCoreConfig.json"
rm -rf "$work/data"
if run; then echo "a missing configuration must be an error"; exit 1; fi
[ "$(grep -c "TesselCoreConfig not found!" "$work/out.txt")" -eq 1 ] || { cat "$work/out.txt"; echo "want one error line"; exit 1; }
echo "tessel client end to end: ok"
