-- The binding's Lua profiler: counts calls and time per function between
-- start and stop.
--
--   local profiler = require("ZuLua.profiler")
--   profiler:start()  ...  profiler:stop()
--   for name, r in pairs(profiler.records) do print(name, r.calls, r.time) end
--   profiler:clear()

local clock = os.clock
local getinfo = debug.getinfo
local sethook = debug.sethook

local profiler = { records = {}, running = false }
local stack = {}

local function key(info)
  return (info.short_src or "?") .. ":" .. (info.linedefined or 0) .. " " .. (info.name or "?")
end

local function hook(event)
  local info = getinfo(2, "nS")
  if info == nil then return end
  local k = key(info)
  if event == "call" then
    stack[#stack + 1] = { k = k, t = clock() }
    local r = profiler.records[k]
    if r == nil then
      r = { calls = 0, time = 0 }
      profiler.records[k] = r
    end
    r.calls = r.calls + 1
  elseif #stack > 0 then
    local top = stack[#stack]
    stack[#stack] = nil
    local r = profiler.records[top.k]
    if r ~= nil then r.time = r.time + (clock() - top.t) end
  end
end

function profiler:start()
  stack = {}
  self.running = true
  sethook(hook, "cr")
end

function profiler:stop()
  sethook()
  self.running = false
end

function profiler:clear()
  self.records = {}
  profiler.records = self.records
  stack = {}
end

return profiler
