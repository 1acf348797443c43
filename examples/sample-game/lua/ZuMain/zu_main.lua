-- The sample game's entry script. The launch runs it, then calls "main"; a
-- restart runs both again in the same Lua state, so globals set here survive.
local Log = ZuFramework.ZuLoggerInterface
local cjson = require("cjson")

local INFO = 2

local function info(text)
  Log.Log(INFO, "[sample] " .. text)
end

SampleGame = SampleGame or { mainRuns = 0, configs = {} }

function DestroyGame()
  info("DestroyGame: dropping " .. #SampleGame.configs .. " configuration files")
  SampleGame.configs = {}
  ZuFramework.LuaFuncManager.Instance:removeCustomListener("Sample:hello")
end

function OnApplicationPause(paused)
  info("OnApplicationPause " .. tostring(paused))
end

function OnApplicationQuit()
  info("OnApplicationQuit after " .. SampleGame.mainRuns .. " runs of main")
end

local function loadConfigs()
  local loader = ZuFramework.ConfigFileLoader.Instance
  loader:LoadConfigs({ "Items", "Shop" }, true,
    function(allKnown)
      info("configuration batch done: " .. tostring(allKnown))
      if SampleGame.mainRuns == 1 then
        info("restarting the game once")
        RestartGame()
      end
    end,
    function(name, data, fromRemote)
      local ok, decoded = pcall(cjson.decode, data or "")
      local count = ok and type(decoded) == "table" and #decoded or 0
      SampleGame.configs[#SampleGame.configs + 1] = name
      info("configuration " .. name .. ": " .. #(data or "") .. " bytes, " .. count .. " entries, remote "
        .. tostring(fromRemote))
    end)
end

-- The service-platform kit with its logger plugin: everything logged goes,
-- scrambled, into hourly files of the player's folder under Logs, which the
-- log service may ask for. Once per process: main runs again on a restart.
local function startTessel()
  if SampleGame.tesselStarted then
    return
  end
  SampleGame.tesselStarted = true
  local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
  ctx:AddPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin)
  ctx:StartUp()
  ctx:OnGamePlayerLogin("sample-player", { Platform = "linux", Environment = "test" })
end

function main()
  SampleGame.mainRuns = SampleGame.mainRuns + 1
  startTessel()
  info("main #" .. SampleGame.mainRuns .. ", layout " .. tostring(ZU_VIEW_SCRIPT_LAYOUT_TYPE))
  -- One key per object: the order of pairs() over string keys differs from one
  -- Lua state to the next (LuaJIT seeds its string hashes), and so would the line.
  info("cjson round trip: " .. cjson.encode(cjson.decode('[{"dice":[1,6]},{"board":"harbour"}]')))

  ZuFramework.LuaFuncManager.Instance:addCustomListener("Sample:hello", function(payload)
    info("custom event Sample:hello with " .. tostring(payload))
  end)
  ZuFramework.LuaFuncManager.dispatchCustomEvent("Sample:hello", "run " .. SampleGame.mainRuns)

  loadConfigs()
end
