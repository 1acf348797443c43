#!/bin/sh
# The client on a small content whose settings enable the attribution plugin
# ("Wox") and whose main script prints the plugin's UUID and tracks an event.
# With the attribution kit's default answers the log shows the plugin's start
# and the kit's start lines, no line shows a secret, and a second run on the
# same data folder prints the same UUID.
# Usage: wox_client_e2e.sh <zu-content> <zu-client>
set -eu
. "$(dirname "$0")/client_e2e_lib.sh"

app_token="e2eTok9a7c5e3b1d"
login_token="e2eApi4f6a8c0e2b"
login_secret="e2eSec1b3d5f7a9c"
e2e_content_source "ZuWoxSetting:
  AdjustConfig:
    AppToken: \"$app_token\"
    AppSecret: [1, 11, 22, 33, 44]
    LogLevel: Warn
    EventName2TokenMap: {level_up: ev9x2k}
  APIToken: \"$login_token\"
  AppSecret: \"$login_secret\"" "  plugins: [Wox]"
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

uuid_of_run() {
  sed -n 's/.*\[e2e\] uuid \([0-9a-f]*\).*/\1/p' "$out"
}
refuse_secrets() {
  for secret in "$app_token" "$login_token" "$login_secret"; do
    e2e_refuse "$secret" "a line shows a secret of the settings"
  done
}

e2e_build_and_run 120
e2e_expect "[ZuWoxPlugin] Initialize"
e2e_expect "[ZuAdjust] AdjustID: "
e2e_expect "[ZuAdjust] GoogleADID: "
e2e_expect "[e2e] adjust id ["
e2e_expect "[e2e] quit"
e2e_expect "clean exit"
refuse_secrets
first=$(uuid_of_run)
[ ${#first} -eq 32 ] || e2e_fail "no 32-digit UUID"

e2e_run 60
refuse_secrets
second=$(uuid_of_run)
[ "$first" = "$second" ] || e2e_fail "the second run printed another UUID: $first / $second"
echo "attribution plugin client end to end: ok"
