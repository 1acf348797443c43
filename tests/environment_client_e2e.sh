#!/bin/sh
# Two client runs on one data folder: the first one's main script reads the
# environment of its test build, switches to "Release" and reads the name
# again, unchanged; the second run answers "Release" and the production
# service address.
# Usage: environment_client_e2e.sh <zu-content> <zu-client>
set -eu
. "$(dirname "$0")/client_e2e_lib.sh"

e2e_content_source "ZuServicesSetting:
  ServiceHostTest: \"wox.e2e-test.example\"
  ServiceHostPre: \"wox.e2e-pre.example\"
  ServiceHostPro: \"wox.e2e.example\""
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

e2e_build_and_run 30
e2e_expect "[e2e] environment Test"
e2e_expect "[e2e] after the switch Test"

# The next start on the same data folder.
out="$work/second.txt"
"$client" --content "$work/content" --data "$work/data" --virtual-clock --frames 30 --fail-on-error \
  > "$out" 2>&1 || e2e_fail "the second run did not exit cleanly"
e2e_expect "[e2e] environment Release"
e2e_expect "[e2e] wox https://wox.e2e.example/wls/api/v1/"
echo "environment client end to end: ok"
