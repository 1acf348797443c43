#!/bin/sh
# Two client runs on one data folder: the first one's main script reads the
# environment of its test build, switches to "Release" and reads the name
# again, unchanged; the second run answers "Release" and the production
# service address.
# Usage: environment_client_e2e.sh <zu-content> <zu-client>
set -eu
content_tool=$1
client=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/source"
mkdir -p "$source/lua/ZuMain" "$source/resources"

cat > "$source/resources/active_config.yaml" <<'YAML'
ZuFrameworkSetting:
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1080, 1920]
AssetBundleSetting:
  assetBundleFolder: AssetBundles
  luaBundlePrefix: lua_
ZuLaunchSetting:
  contentHost: https://content.test
ZuServicesSetting:
  ServiceHostTest: "wox.e2e-test.example"
  ServiceHostPre: "wox.e2e-pre.example"
  ServiceHostPro: "wox.e2e.example"
YAML
echo '{"_environmentName": "Test", "_buildNumber": 1}' > "$source/resources/GameSettings.json"
echo '{"appId": "e2e", "appSecret": "e2e-placeholder"}' > "$source/resources/TesselCoreConfig.json"
cat > "$source/lua/ZuMain/zu_main.lua" <<'LUA'
local function info(text) ZuFramework.ZuLoggerInterface.Log(2, "[e2e] " .. text) end
function OnApplicationPause(paused) end
function OnApplicationQuit() end

function main()
  local H = Zuvanti.Pgame.RuntimeHelper
  local name = H.EnvironmentName
  info("environment " .. name)
  if name == "Release" then
    info("wox " .. H.GetWoxServerCgi())
  else
    H.SetEnvironment_Release()
    info("after the switch " .. H.EnvironmentName)
  end
end
LUA

"$content_tool" build "$source" "$work/content" > /dev/null
run() {
  "$client" --content "$work/content" --data "$work/data" --virtual-clock --frames 30 --fail-on-error \
    > "$work/$1.txt" 2>&1 || { cat "$work/$1.txt"; echo "run $1 did not exit cleanly"; exit 1; }
}
expect() {
  grep -qF "$2" "$work/$1.txt" || { cat "$work/$1.txt"; echo "run $1 is missing: $2"; exit 1; }
}
run first
expect first "[e2e] environment Test"
expect first "[e2e] after the switch Test"
run second
expect second "[e2e] environment Release"
expect second "[e2e] wox https://wox.e2e.example/wls/api/v1/"
echo "environment client end to end: ok"
