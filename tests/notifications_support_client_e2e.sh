#!/bin/sh
# The client on a small content whose main script schedules a local
# notification, reads the notification that opened the game (none), sets the
# crash reports' user and opens a support entrance. With the kits' default
# answers the log holds those lines in order after the crash reports' set-up
# and the support kit's start answer, shows none of the services' ids or
# keys, and the run exits cleanly.
# Usage: notifications_support_client_e2e.sh <zu-content> <zu-client>
set -eu
content_tool=$1
client=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/source"
mkdir -p "$source/lua/ZuMain" "$source/resources"

crash_id="7e3a91c0d2"
crash_url="https://android.crash.example.com/rqd/pb/async"
app_key="ZUVANTI_app_3b9f0c7a1e2d4f6081a2b3c4d5e6f708"
app_id="zuvanti_platform_c0ffee0123456789abcdef0123456789"
cat > "$source/resources/active_config.yaml" <<YAML
ZuFrameworkSetting:
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1080, 1920]
AssetBundleSetting:
  assetBundleFolder: AssetBundles
  luaBundlePrefix: lua_
ZuLaunchSetting:
  contentHost: https://content.test
ZuServicesSetting:
  CrashSightAppIDForAndroid: "$crash_id"
  CrashSightUploadUrlAndroid: "$crash_url"
  appKey: "$app_key"
  domain: "zuvanti.support.example.com"
  appId: "$app_id"
YAML
echo '{"_environmentName": "Test", "_buildNumber": 1}' > "$source/resources/GameSettings.yaml"
echo '{"appId": "e2e", "appSecret": "e2e-placeholder"}' > "$source/resources/TesselCoreConfig.json"
cat > "$source/lua/ZuMain/zu_main.lua" <<'LUA'
local function info(text) ZuFramework.ZuLoggerInterface.Log(2, "[e2e] " .. text) end
function OnApplicationPause(paused) end
function OnApplicationQuit() info("quit") end

function main()
  local notes = ZuFramework.LocalNotificationComponent.Instance
  notes:AddNotification("daily", "Dice are back", "Come and roll", 3600, Color(1, 0.5, 0, 1), '{"tab":"map"}')
  info("scheduled daily")
  info("last notification " .. tostring(notes:GetLastNotification()))
  ZuFramework.CrashSightComponent.Instance:SetUserID("42")
  local help = ZuFramework.AIHelpComponent.Instance
  help:SetPlayerInfo("42", "Ann", "vip", "{}")
  help:ShowAIHelp("E001")
  info("support entrance E001 started " .. tostring(help:GetIsIntSucc()))
end
LUA

"$content_tool" build "$source" "$work/content" > /dev/null
"$client" --content "$work/content" --data "$work/data" --virtual-clock --frames 60 --fail-on-error \
  > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "the client did not exit cleanly"; exit 1; }

# Each expected text on a later line than the one before it.
last=0
expect_next() {
  line=$(grep -nF "$1" "$work/out.txt" | head -n 1 | cut -d: -f1)
  [ -n "$line" ] || { cat "$work/out.txt"; echo "missing: $1"; exit 1; }
  [ "$line" -gt "$last" ] || { cat "$work/out.txt"; echo "out of order: $1"; exit 1; }
  last=$line
}
expect_next "[CrashSightComponent] CrashSightComponent Initialize."
expect_next "[CrashSightComponent] CrashSightComponent Initialize finish."
expect_next "[e2e] scheduled daily"
expect_next "[e2e] last notification nil"
expect_next "[CrashSightComponent] CrashSightComponent SetUserID. uid = 42"
expect_next "[e2e] support entrance E001 started true"
expect_next "[e2e] quit"
expect_next "clean exit"
grep -qF "AIHelp init isSuccess True" "$work/out.txt" || { cat "$work/out.txt"; echo "no support start answer"; exit 1; }
grep -qF "AIHelp init message ready" "$work/out.txt" || { cat "$work/out.txt"; echo "no support start message"; exit 1; }
for secret in "$crash_id" "$crash_url" "$app_key" "$app_id"; do
  if grep -qF "$secret" "$work/out.txt"; then echo "a line shows a service's id or key: $secret"; exit 1; fi
done
echo "notifications, crash reports and support end to end: ok"
