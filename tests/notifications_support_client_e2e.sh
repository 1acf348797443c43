#!/bin/sh
# The client on a small content whose main script schedules a local
# notification, reads the notification that opened the game (none), sets the
# crash reports' user and opens a support entrance. With the kits' default
# answers the log holds those lines in order after the crash reports' set-up
# and the support kit's start answer, shows none of the services' ids or
# keys, and the run exits cleanly.
# Usage: notifications_support_client_e2e.sh <zu-content> <zu-client>
set -eu
. "$(dirname "$0")/client_e2e_lib.sh"

crash_id="7e3a91c0d2"
crash_url="https://android.crash.example.com/rqd/pb/async"
app_key="ZUVANTI_app_3b9f0c7a1e2d4f6081a2b3c4d5e6f708"
app_id="zuvanti_platform_c0ffee0123456789abcdef0123456789"
e2e_content_source "ZuServicesSetting:
  CrashSightAppIDForAndroid: \"$crash_id\"
  CrashSightUploadUrlAndroid: \"$crash_url\"
  appKey: \"$app_key\"
  domain: \"zuvanti.support.example.com\"
  appId: \"$app_id\""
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

e2e_build_and_run 60
e2e_expect_next "[CrashSightComponent] CrashSightComponent Initialize."
e2e_expect_next "[CrashSightComponent] CrashSightComponent Initialize finish."
e2e_expect_next "[e2e] scheduled daily"
e2e_expect_next "[e2e] last notification nil"
e2e_expect_next "[CrashSightComponent] CrashSightComponent SetUserID. uid = 42"
e2e_expect_next "[e2e] support entrance E001 started true"
e2e_expect_next "[e2e] quit"
e2e_expect_next "clean exit"
e2e_expect "AIHelp init isSuccess True"
e2e_expect "AIHelp init message ready"
for secret in "$crash_id" "$crash_url" "$app_key" "$app_id"; do
  e2e_refuse "$secret" "a line shows a service's id or key"
done
echo "notifications, crash reports and support end to end: ok"
