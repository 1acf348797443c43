#!/bin/sh
# The client on a small content whose settings enable the attribution plugin
# ("Wox") and whose main script prints the plugin's UUID and tracks an event.
# With the attribution kit's default answers the log shows the plugin's start
# and the kit's start lines, no line shows a secret, and a second run on the
# same data folder prints the same UUID.
# Usage: wox_client_e2e.sh <zu-content> <zu-client>
set -eu
content_tool=$1
client=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/source"
mkdir -p "$source/lua/ZuMain" "$source/resources"

app_token="e2eTok9a7c5e3b1d"
login_token="e2eApi4f6a8c0e2b"
login_secret="e2eSec1b3d5f7a9c"
cat > "$source/resources/active_config.yaml" <<YAML
ZuFrameworkSetting:
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1080, 1920]
  plugins: [Wox]
AssetBundleSetting:
  assetBundleFolder: AssetBundles
  luaBundlePrefix: lua_
ZuLaunchSetting:
  contentHost: https://content.test
ZuWoxSetting:
  AdjustConfig:
    AppToken: "$app_token"
    AppSecret: [1, 11, 22, 33, 44]
    LogLevel: Warn
    EventName2TokenMap: {level_up: ev9x2k}
  APIToken: "$login_token"
  AppSecret: "$login_secret"
YAML
echo '{"_environmentName": "Test", "_buildNumber": 1}' > "$source/resources/GameSettings.yaml"
echo '{"appId": "e2e", "appSecret": "e2e-placeholder"}' > "$source/resources/TesselCoreConfig.json"
cat > "$source/lua/ZuMain/zu_main.lua" <<'LUA'
local function info(text) ZuFramework.ZuLoggerInterface.Log(2, "[e2e] " .. text) end
function OnApplicationPause(paused) end
function OnApplicationQuit() info("quit") end

function main()
  local wox = ZuFramework.ZuPluginManager.Instance:GetPluginById("Wox")
  info("uuid " .. wox:GetUUID())
  local adjust = wox.Adjust
  adjust:TrackEvent(adjust:ToEventToken("level_up"), { Revenue = { "1.99", "USD" }, Partner_level = 5 })
  adjust:GetOrWaitAdjustId(function(id) info("adjust id [" .. id .. "]") end, 5000)
  info("config " .. wox:GetConfigJson():len())
end
LUA

"$content_tool" build "$source" "$work/content" > /dev/null
run() {
  "$client" --content "$work/content" --data "$work/data" --virtual-clock --frames 120 --fail-on-error \
    > "$work/$1" 2>&1 || { cat "$work/$1"; echo "the client did not exit cleanly"; exit 1; }
}
run out1.txt
run out2.txt

expect() {
  grep -qF "$2" "$work/$1" || { cat "$work/$1"; echo "missing: $2"; exit 1; }
}
expect out1.txt "[ZuWoxPlugin] Initialize"
expect out1.txt "[ZuAdjust] AdjustID: "
expect out1.txt "[ZuAdjust] GoogleADID: "
expect out1.txt "[e2e] adjust id ["
expect out1.txt "[e2e] quit"
expect out1.txt "clean exit"
uuid1=$(sed -n 's/.*\[e2e\] uuid \([0-9a-f]*\).*/\1/p' "$work/out1.txt")
uuid2=$(sed -n 's/.*\[e2e\] uuid \([0-9a-f]*\).*/\1/p' "$work/out2.txt")
[ ${#uuid1} -eq 32 ] || { cat "$work/out1.txt"; echo "no 32-digit UUID"; exit 1; }
[ "$uuid1" = "$uuid2" ] || { echo "the second run printed another UUID: $uuid1 / $uuid2"; exit 1; }
for secret in "$app_token" "$login_token" "$login_secret"; do
  if grep -qF "$secret" "$work/out1.txt" "$work/out2.txt"; then echo "a line shows a secret"; exit 1; fi
done
echo "attribution plugin client end to end: ok"
