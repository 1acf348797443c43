#!/bin/sh
# The client on a small content whose main script hands the store a handler
# table, initialises it with two products, buys and confirms one, and listens
# for the loaded-ad event. With the kits' default answers the log shows the
# handler calls and the event, no line shows the SDK key, and the run exits
# cleanly.
# Usage: services_client_e2e.sh <zu-content> <zu-client>
set -eu
content_tool=$1
client=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/source"
mkdir -p "$source/lua/ZuMain" "$source/resources"

sdk_key="e2eKey-0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789_abcd"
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
  AD_UNIT_ID: "0a1b2c3d4e5f6071"
  SDK_KEY: "$sdk_key"
YAML
echo '{"_environmentName": "Test", "_buildNumber": 1}' > "$source/resources/GameSettings.yaml"
echo '{"appId": "e2e", "appSecret": "e2e-placeholder"}' > "$source/resources/TesselCoreConfig.json"
cat > "$source/lua/ZuMain/zu_main.lua" <<'LUA'
local function info(text) ZuFramework.ZuLoggerInterface.Log(2, "[e2e] " .. text) end
function OnApplicationPause(paused) end
function OnApplicationQuit() info("quit") end

local handlers = {}
function handlers:OnInitialized()
  info("OnInitialized with " .. #store:GetAllProducts() .. " products")
  store:InitiatePurchase("gems_100")
end
function handlers:OnInitializeFailed(reason, message) info("OnInitializeFailed " .. reason .. " " .. message) end
function handlers:OnPurchaseFailed(product, reason) info("OnPurchaseFailed " .. reason) end
function handlers:OnPurchaseSuccess(product)
  info("OnPurchaseSuccess " .. product.definition.id .. " " .. product.transactionID)
  store:ConfirmPendingPurchase(product.definition.id)
  info("confirmed " .. product.definition.id)
end

function main()
  store = ZuFramework.PurchasingComponent.Instance
  ads = ZuFramework.AdvertisementComponent.Instance
  store:AddLuaListener(handlers)
  store:Initialize({ Kits.Store.ProductDefinition("gems_100"),
                     Kits.Store.ProductDefinition("vip", Kits.Store.ProductType.NonConsumable) })
  ZuFramework.LuaFuncManager.Instance:addCustomListener("AppLovinAdSDK:OnRewardedAdLoadedEvent", function(payload)
    info("ad loaded [" .. payload .. "] ready " .. tostring(ads:IsRewardedVideoReady()))
  end)
  ads:CreateAndLoadRewardedAd()
end
LUA

"$content_tool" build "$source" "$work/content" > /dev/null
"$client" --content "$work/content" --data "$work/data" --virtual-clock --frames 60 --fail-on-error \
  > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "the client did not exit cleanly"; exit 1; }

expect() {
  grep -qF "$1" "$work/out.txt" || { cat "$work/out.txt"; echo "missing: $1"; exit 1; }
}
expect "[e2e] OnInitialized with 2 products"
expect "[e2e] OnPurchaseSuccess gems_100 LOCAL-1"
expect "[e2e] confirmed gems_100"
expect "[e2e] ad loaded [] ready true"
expect "[e2e] quit"
expect "clean exit"
if grep -qF "$sdk_key" "$work/out.txt"; then echo "a line shows the SDK key"; exit 1; fi
if grep -q "OnPurchaseFailed\|OnInitializeFailed" "$work/out.txt"; then cat "$work/out.txt"; echo "a failure was reported"; exit 1; fi
echo "services client end to end: ok"
