#!/bin/sh
# The client on a small content whose main script hands the store a handler
# table, initialises it with two products, buys and confirms one, and listens
# for the loaded-ad event. With the kits' default answers the log shows the
# handler calls and the event, no line shows the SDK key, and the run exits
# cleanly.
# Usage: services_client_e2e.sh <zu-content> <zu-client>
set -eu
. "$(dirname "$0")/client_e2e_lib.sh"

sdk_key="e2eKey-0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789_abcd"
e2e_content_source "ZuServicesSetting:
  AD_UNIT_ID: \"0a1b2c3d4e5f6071\"
  SDK_KEY: \"$sdk_key\""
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

e2e_build_and_run 60
e2e_expect "[e2e] OnInitialized with 2 products"
e2e_expect "[e2e] OnPurchaseSuccess gems_100 LOCAL-1"
e2e_expect "[e2e] confirmed gems_100"
e2e_expect "[e2e] ad loaded [] ready true"
e2e_expect "[e2e] quit"
e2e_expect "clean exit"
e2e_refuse "$sdk_key" "a line shows the SDK key"
if grep -q "OnPurchaseFailed\|OnInitializeFailed" "$out"; then e2e_fail "a failure was reported"; fi
echo "services client end to end: ok"
