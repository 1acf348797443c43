-- The binding's base script: run once by LuaState.Start before any game
-- script. It defines the per-frame event objects the looper fires, the value
-- types the host pushes (Vector2, Vector3, Quaternion, Color, Rect), the
-- is-null test for host
-- objects and the coroutine waits that the host resumes.

local ZuLua = ZuLua
local setmetatable, rawget, type, error, tostring = setmetatable, rawget, type, error, tostring
local cyield, crunning, ccreate, cresume = coroutine.yield, coroutine.running, coroutine.create, coroutine.resume

---------------------------------------------------------------------------
-- Events: listeners called in the order they were added. Adding or removing
-- during a call takes effect from the next call.

local Event = {}
Event.__index = Event

function Event.new(name)
  return setmetatable({ name = name, listeners = {} }, Event)
end

-- Adds fn (called as fn(self, ...) when self is given, else fn(...)).
function Event:Add(fn, self_)
  if type(fn) ~= "function" then error("Event:Add expects a function", 2) end
  local list = {}
  for i = 1, #self.listeners do list[i] = self.listeners[i] end
  list[#list + 1] = { fn = fn, self = self_ }
  self.listeners = list
end

function Event:Remove(fn, self_)
  local list = {}
  for _, l in ipairs(self.listeners) do
    if not (l.fn == fn and l.self == self_) then list[#list + 1] = l end
  end
  self.listeners = list
end

function Event:Clear()
  self.listeners = {}
end

function Event:Count()
  return #self.listeners
end

Event.__call = function(self, ...)
  local list = self.listeners
  for i = 1, #list do
    local l = list[i]
    if l.self ~= nil then l.fn(l.self, ...) else l.fn(...) end
  end
end

_G.Event = Event
-- Fired by the host's looper: (deltaTime, unscaledDeltaTime) once a frame
-- after the updates and at the late update, (fixedDeltaTime) at each fixed step.
_G.UpdateBeat = Event.new("UpdateBeat")
_G.LateUpdateBeat = Event.new("LateUpdateBeat")
_G.FixedUpdateBeat = Event.new("FixedUpdateBeat")

---------------------------------------------------------------------------
-- Value types.

local function valueType(name, fields)
  local T = {}
  T.__index = T
  T.__name = name
  T.__tostring = function(v)
    local parts = {}
    for i, f in ipairs(fields) do parts[i] = tostring(v[f]) end
    return name .. "(" .. table.concat(parts, ", ") .. ")"
  end
  T.__eq = function(a, b)
    for _, f in ipairs(fields) do
      if a[f] ~= b[f] then return false end
    end
    return true
  end
  setmetatable(T, { __call = function(_, ...) return T.New(...) end })
  return T
end

local Vector2 = valueType("Vector2", { "x", "y" })
function Vector2.New(x, y) return setmetatable({ x = x or 0, y = y or 0 }, Vector2) end
Vector2.__add = function(a, b) return Vector2.New(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return Vector2.New(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return Vector2.New(a * b.x, a * b.y) end
  return Vector2.New(a.x * b, a.y * b)
end
function Vector2:Magnitude() return math.sqrt(self.x * self.x + self.y * self.y) end

local Vector3 = valueType("Vector3", { "x", "y", "z" })
function Vector3.New(x, y, z) return setmetatable({ x = x or 0, y = y or 0, z = z or 0 }, Vector3) end
Vector3.__add = function(a, b) return Vector3.New(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return Vector3.New(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return Vector3.New(a * b.x, a * b.y, a * b.z) end
  return Vector3.New(a.x * b, a.y * b, a.z * b)
end
function Vector3:Magnitude() return math.sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end

-- Rotations: q1 * q2 turns by q2, then q1; q * v turns the Vector3 v. The
-- rest of the rotation math (Euler, LookRotation, Slerp) is the host's:
-- Engine.Quaternion.
local Quaternion = valueType("Quaternion", { "x", "y", "z", "w" })
function Quaternion.New(x, y, z, w)
  return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 1 }, Quaternion)
end
Quaternion.__mul = function(a, b)
  if b.w ~= nil then
    return Quaternion.New(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
  end
  -- v + 2w(u x v) + 2u x (u x v), u the vector part of a.
  local tx = 2 * (a.y * b.z - a.z * b.y)
  local ty = 2 * (a.z * b.x - a.x * b.z)
  local tz = 2 * (a.x * b.y - a.y * b.x)
  return Vector3.New(b.x + a.w * tx + (a.y * tz - a.z * ty),
                     b.y + a.w * ty + (a.z * tx - a.x * tz),
                     b.z + a.w * tz + (a.x * ty - a.y * tx))
end

local Color = valueType("Color", { "r", "g", "b", "a" })
function Color.New(r, g, b, a) return setmetatable({ r = r or 0, g = g or 0, b = b or 0, a = a or 1 }, Color) end

local Rect = valueType("Rect", { "x", "y", "width", "height" })
function Rect.New(x, y, width, height)
  return setmetatable({ x = x or 0, y = y or 0, width = width or 0, height = height or 0 }, Rect)
end
function Rect:Contains(p)
  return p.x >= self.x and p.x < self.x + self.width and p.y >= self.y and p.y < self.y + self.height
end

_G.Vector2, _G.Vector3, _G.Quaternion, _G.Color, _G.Rect = Vector2, Vector3, Quaternion, Color, Rect

---------------------------------------------------------------------------
-- Host objects: nil and destroyed engine objects are null.

function _G.IsNull(obj)
  return ZuLua.isnull(obj)
end

---------------------------------------------------------------------------
-- Coroutines resumed by the host.

local function running()
  local co, main = crunning()
  if co == nil or main then error("a wait must be called inside a coroutine", 3) end
  return co
end

-- Starts fn(...) as a coroutine; its first step runs now. Errors raise here.
function coroutine.start(fn, ...)
  local co = ccreate(fn)
  local ok, err = cresume(co, ...)
  if not ok then error(err, 2) end
  return co
end

-- Waits n frames (default 1).
function coroutine.step(n)
  running()
  ZuLua.waitframes(n or 1)
  return cyield()
end

-- Waits the seconds of game time.
function coroutine.wait(seconds)
  running()
  ZuLua.waitseconds(seconds)
  return cyield()
end

-- Waits for a host operation (a task a bound function returned); returns
-- true and its value, or false and the error message, the frame after it ends.
function coroutine.waitfor(operation)
  running()
  ZuLua.waitop(operation)
  return cyield()
end
