#include "script/lua_manager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/lua_binding_proxies.h"
#include "core/lua_config.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "lua/coroutines.h"
#include "lua/lua_cmodules.h"
#include "lua/lua_exception.h"
#include "lua/stack.h"
#include "luamods/pb/pb.h"
#include "luamods/struct/lua_struct.h"
#include "script/asset_bundle_setting.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// Calls a C module's opener on the VM; its error becomes an exception.
void CallOpener(lua_State* L, lua_CFunction opener, const char* name, int results) {
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  if (lua_pcall(L, 1, results, 0) != 0) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
    lua_pop(L, 1);
    throw std::runtime_error("opening Lua module " + std::string(name) + " failed: " + message);
  }
}

// The bytes of the script file named by the argument at index 1.
std::string ReadScriptFile(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    throw std::invalid_argument(
        std::string("bad argument #1 to '__zu_readLuaString' (string expected, got ") + luaL_typename(L, 1) +
        ")");
  }
  std::size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  std::string name(text, length);
  LuaManager* manager = LuaManager::Instance();
  if (manager == nullptr || manager->loader() == nullptr)
    throw std::logic_error("__zu_readLuaString: no Lua host is running");
  std::optional<std::string> bytes = manager->loader()->ReadFile(name);
  if (!bytes) throw std::runtime_error("__zu_readLuaString: cannot read file '" + name + "'");
  return std::move(*bytes);
}

// __zu_readLuaString(name) -> the file's bytes as one string. A failure is
// logged here; the binding raises it in the script.
int ReadLuaString(lua_State* L) {
  if (lua_gettop(L) != 1) return luaL_error(L, "invalid arguments to method: __zu_readLuaString");
  std::string bytes;
  try {
    bytes = ReadScriptFile(L);
  } catch (const std::exception& e) {
    LuaManager::s_logger().Error(e);
    throw;
  }
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

}  // namespace

IZuLogger& LuaManager::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("LuaManager");
  return *logger;
}

LuaManager::~LuaManager() {
  if (s_instance == this) s_instance = nullptr;
}

void LuaManager::CheckVm() const {
  if (!_lua || _lua->disposed()) throw std::logic_error("LuaManager: the Lua state is closed");
}

void LuaManager::Awake() {
  s_logger().Debug("Awake");
  s_instance = this;
  _loader = LuaLoader::Create();
  _lua = std::make_unique<lua::LuaState>();
  RegisterReadLuaString();
  OpenLibs();
  lua_settop(_lua->L(), 0);
  LuaBinder::Bind(_lua->L());
  DelegateFactory::Init();
  lua::AttachCoroutines(*_lua, this);
}

void LuaManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void LuaManager::RegisterReadLuaString() {
  _lua->RegisterGlobal("__zu_readLuaString", &ReadLuaString);
}

void LuaManager::OpenLibs() {
  lua_State* L = _lua->L();
  std::shared_ptr<LuaConfig> config = LuaConfig::Instance();
  config->openLuaSocket = true;
  s_logger().Debug("open lua-protobuf");
  CallOpener(L, &luaopen_pb, "pb", 0);
  CallOpener(L, &luaopen_pb_io, "pb.io", 0);
  CallOpener(L, &luaopen_pb_conv, "pb.conv", 0);
  CallOpener(L, &luaopen_pb_buffer, "pb.buffer", 0);
  CallOpener(L, &luaopen_pb_slice, "pb.slice", 0);

  CallOpener(L, &luaopen_struct, "struct", 0);
  CallOpener(L, &luaopen_lpeg, "lpeg", 0);

  // Always true here (set above), whatever the settings document says: the
  // scripts' network code needs the socket core.
  if (config->openLuaSocket) {
    config->openLuaSocket = true;
    s_logger().Debug("open lua-socket");
    _lua->RegisterPreload("socket.core", &luaopen_socket_core);
    _lua->RegisterPreload("mime.core", &luaopen_mime_core);
  }

  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  CallOpener(L, &luaopen_cjson, "cjson", 1);
  lua_setfield(L, -2, "cjson");
  CallOpener(L, &luaopen_cjson_safe, "cjson.safe", 1);
  lua_setfield(L, -2, "cjson.safe");
  lua_pop(L, 1);
}

void LuaManager::InitStart() {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  if (AssetBundleSetting::SimulateAssetBundleInEditor()) {
    std::shared_ptr<LuaConfig> config = LuaConfig::Instance();
    if (engine::Application::isEditor())
      _loader->AddSearchPath(engine::Application::dataPath().string() + "/Editor");
    _loader->AddSearchPath(config->luaDir);
    _loader->AddSearchPath(config->luaBindingDir());
    _loader->AddSearchPath(config->zuLuaDir);
    for (const auto& dir : config->extraLuaRealDirs) _loader->AddSearchPath(dir);
  }
  _lua->Start();
  StartMain();
  lua::LuaLooper* loop = gameObject()->AddComponent<lua::LuaLooper>();
  loop->SetState(_lua.get());
  _loop = loop;
}

void LuaManager::StartMain() {
  _lua->DoString(std::string(kLayoutTypeGlobal) + " = \"" + kLayoutType + "\"", "=StartMain");
  s_logger().Event("*** StartMain DoFile zu_main.lua");
  _lua->DoFile(kEntryScript);
  CallMain();
}

void LuaManager::RestartMain() {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  s_logger().Event("*** Restart DoFile zu_main.lua");
  _lua->DoFile(kEntryScript);
  CallMain();
}

// Content whose entry script defines no "main" cannot run: an error, where a
// missing optional global (OnApplicationPause, ...) is only a warning.
void LuaManager::CallMain() {
  lua_State* L = _lua->L();
  _lua->PushGlobal(kEntryFunction);
  const bool found = lua_isfunction(L, -1);
  lua_pop(L, 1);
  if (!found) {
    s_logger().Error(std::string("Lua function not found: ") + kEntryFunction + " (the entry script " +
                kEntryScript + " must define it)");
    return;
  }
  lua::LuaFunctionPtr main = GetFunction(kEntryFunction);
  if (!main || main->IsReleased()) return;
  if (!mainFrame_) mainFrame_ = engine::Time::frameCount();
  main->Call();
  main->Release();
}

void LuaManager::Restart() {
  if (_loader) _loader->ClearSearchBundle();
}

void LuaManager::RestartLua() {
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaFunctionPtr restart = GetFunction("restartGame");
  if (!restart || restart->IsReleased()) throw std::runtime_error("Lua function not found: restartGame");
  restart->Call();
}

lua::LuaFunctionPtr LuaManager::GetFunction(std::string_view name) const {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  return _lua->GetFunction(name);
}

void LuaManager::CallFunction(std::string_view name) const {
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaFunctionPtr func = GetFunction(name);
  if (!func || func->IsReleased()) return;
  func->Call();
  func->Release();
}

lua::LuaTablePtr LuaManager::NewTable() const {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  return _lua->NewTable();
}

void LuaManager::DoLuaRequire(std::string_view path) {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  if (!requireFunc || requireFunc->IsReleased()) requireFunc = _lua->GetFunction("require");
  if (!requireFunc) throw std::runtime_error("Lua function not found: require");
  requireFunc->Call(path);
}

void LuaManager::DoFile(std::string_view name) {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  _lua->DoFile(name);
}

std::optional<std::string> LuaManager::FindFile(std::string_view name) const {
  ZU_DCHECK_MAIN_THREAD();
  if (!_loader) throw std::logic_error("LuaManager: the script loader is closed");
  if (!engine::Application::isEditor() && name.empty()) return std::nullopt;
  std::string file(name);
  std::replace(file.begin(), file.end(), '.', '/');
  auto path = _loader->FindFile(file);
  if (!path) return std::nullopt;
  return path->string();
}

void LuaManager::AddSearchBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle) {
  ZU_DCHECK_MAIN_THREAD();
  if (!_loader) throw std::logic_error("LuaManager: the script loader is closed");
  _loader->AddSearchBundle(name, std::move(bundle));
}

void LuaManager::ClearSearchBundle() {
  ZU_DCHECK_MAIN_THREAD();
  if (!_loader) throw std::logic_error("LuaManager: the script loader is closed");
  _loader->ClearSearchBundle();
}

void LuaManager::LuaGC() {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  _lua->Collect();
}

std::optional<std::string> LuaManager::TraceBack() {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  if (!traceBackFunc || traceBackFunc->IsReleased()) traceBackFunc = _lua->GetFunction("debug.traceback");
  if (!traceBackFunc) throw std::runtime_error("Lua function not found: debug.traceback");
  lua::LuaResults results = traceBackFunc->CallRaw();
  if (results.count() == 0 || results.type(1) == LUA_TNIL) return std::nullopt;
  return results.Get<std::string>(1);
}

void LuaManager::AttachProfiler() {
  ZU_DCHECK_MAIN_THREAD();
  CheckVm();
  if (_profiler && _profiler->IsAlive()) return;
  _profiler = _lua->Require(kProfilerModule);
  if (!_profiler)
    throw std::runtime_error(std::string("the profiler module ") + kProfilerModule + " gave no table");
  _profiler->CallMethod("start");
}

void LuaManager::DetachProfiler() {
  ZU_DCHECK_MAIN_THREAD();
  if (!_profiler || !_profiler->IsAlive()) return;
  lua::LuaTablePtr profiler = std::move(_profiler);
  profiler->CallMethod("stop");
  profiler->CallMethod("clear");
  profiler->Release();
}

void LuaManager::ForgetHostObjects() {
  _loop = nullptr;
  requireFunc.reset();
  traceBackFunc.reset();
  _profiler.reset();
  _loader.reset();
}

void LuaManager::Close() {
  ZU_DCHECK_MAIN_THREAD();
  if (lua::LuaLooper* loop = _loop.Get()) engine::DestroyImmediate(loop);
  ForgetHostObjects();
  if (_lua) _lua->Dispose();
  _lua.reset();
}

void LuaManager::CloseFromScript() {
  ZU_DCHECK_MAIN_THREAD();
  if (lua::LuaLooper* loop = _loop.Get()) engine::Destroy(loop);
  ForgetHostObjects();
  if (!_lua) return;
  // The state is running the script call that asked for this; closing it
  // inside that call would pull the stack from under it.
  // The disposed object is kept until this component goes, because the
  // looper (destroyed at the frame's end) still points at it.
  closing_ = std::shared_ptr<lua::LuaState>(std::move(_lua));
  engine::Engine::Post([closing = closing_] { closing->Dispose(); });
}

}  // namespace ZuFramework
