# What the client end-to-end scripts share; sourced, after `set -eu`, with the
# content tool and the client as $1 and $2:
#
#   . "$(dirname "$0")/client_e2e_lib.sh"
#   e2e_content_source "ZuServicesSetting:
#     SDK_KEY: \"k\""                                     # a source with these settings
#   cat > "$source/lua/ZuMain/zu_main.lua" <<'LUA' ... LUA
#   e2e_build_and_run 60                                     # frames
#   e2e_expect "[e2e] quit"; e2e_refuse "k"
#
# The work folder goes when the script ends; every failure prints the run's
# output first.
content_tool=$1
client=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/source"
out="$work/out.txt"

e2e_fail() {
  [ -f "$out" ] && cat "$out"
  echo "$1"
  exit 1
}

# A content source with the settings every client run needs, then the
# settings text given (YAML, already indented), a test build's game settings
# and a placeholder kit configuration. A second argument adds lines (indented
# by two) to the ZuFrameworkSetting section ("  plugins: [Wox]").
e2e_content_source() {
  mkdir -p "$source/lua/ZuMain" "$source/resources"
  {
    cat <<YAML
ZuFrameworkSetting:
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1080, 1920]
YAML
    [ -z "${2:-}" ] || printf '%s\n' "$2"
    cat <<YAML
AssetBundleSetting:
  assetBundleFolder: AssetBundles
  luaBundlePrefix: lua_
ZuLaunchSetting:
  contentHost: https://content.test
YAML
    printf '%s\n' "$1"
  } > "$source/resources/active_config.yaml"
  echo '{"_environmentName": "Test", "_buildNumber": 1}' > "$source/resources/GameSettings.yaml"
  echo '{"appId": "e2e", "appSecret": "e2e-placeholder"}' > "$source/resources/TesselCoreConfig.json"
}

# Builds the source and runs the client on the virtual clock for the given
# frames; a run that does not exit cleanly fails the script.
e2e_build_and_run() {
  "$content_tool" build "$source" "$work/content" > /dev/null
  e2e_run "$1"
}

# Runs the built content again on the same data folder (a new output).
e2e_run() {
  "$client" --content "$work/content" --data "$work/data" --virtual-clock --frames "$1" --fail-on-error \
    > "$out" 2>&1 || e2e_fail "the client did not exit cleanly"
}

e2e_expect() {
  grep -qF "$1" "$out" || e2e_fail "missing: $1"
}

# The text on a later line than the one e2e_expect_next found before it.
e2e_last=0
e2e_expect_next() {
  line=$(grep -nF "$1" "$out" | head -n 1 | cut -d: -f1)
  [ -n "$line" ] || e2e_fail "missing: $1"
  [ "$line" -gt "$e2e_last" ] || e2e_fail "out of order: $1"
  e2e_last=$line
}

# No line may hold the text (the message names what it would have been, not the
# text itself: it may be a secret).
e2e_refuse() {
  if grep -qF "$1" "$out"; then
    echo "$2"
    exit 1
  fi
}
