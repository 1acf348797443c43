// LuaManager: the single Lua host of the process. It owns the one Lua VM,
// its script loader and its per-frame looper, and is the way into Lua by
// global name for the rest of the framework.
//
//   auto* lua = launchObject->AddComponent<LuaManager>();   // wake: VM, loader, libraries, bindings
//   lua->InitStart();        // base script, "ZuMain/zu_main", "main", then the looper
//   lua->CallFunction("DestroyGame");                        // a missing global is no call
//   if (auto f = lua->GetFunction("Game.Util.run")) f->Call(1);
//   lua->RestartMain();      // entry script and "main" again, same VM
//
// Errors of the entry script, "main", CallFunction, DoLuaRequire, DoFile,
// RestartLua, TraceBack and the profiler go on to the caller. After Close
// every operation that needs the VM or the loader throws std::logic_error.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/zu_component.h"
#include "engine/object.h"
#include "lua/looper.h"
#include "lua/lua_ref.h"
#include "lua/lua_state.h"
#include "script/lua_loader.h"

namespace engine {
class AssetBundle;
}

namespace ZuFramework {

class LuaManager : public ZuComponent {
 public:
  // The entry script (read as "ZuMain/zu_main.lua") and the layout global.
  static constexpr const char* kEntryScript = "ZuMain/zu_main";
  static constexpr const char* kEntryFunction = "main";
  static constexpr const char* kLayoutTypeGlobal = "ZU_VIEW_SCRIPT_LAYOUT_TYPE";
  static constexpr const char* kLayoutType = "MODULE_FIRST";
  // The binding's Lua profiler module.
  static constexpr const char* kProfilerModule = "ZuLua.profiler";

  // Set when the engine wakes the component; cleared when that component is
  // destroyed, so it never points at a dead component.
  static LuaManager* Instance() { return s_instance; }

  ~LuaManager() override;

  // The VM; null after Close.
  lua::LuaState* LuaState() const { return _lua.get(); }
  // The script loader; null after Close.
  LuaLoader* loader() const { return _loader.get(); }
  // The looper added by InitStart, or null.
  lua::LuaLooper* looper() const { return _loop.Get(); }
  // The engine frame (frameCount) in which the content's "main" was first
  // called; none while it has not run (the client's summary reports it).
  std::optional<std::int64_t> mainFrame() const { return mainFrame_; }

  // Wake: loader, VM, __zu_readLuaString, libraries, LuaBinder.Bind,
  // DelegateFactory.Init, coroutine support on this component.
  void Awake() override;
  void OnDestroy() override;

  // Once per process: search paths (editor simulation only), the binding's
  // base script, the layout global, "ZuMain/zu_main", "main", the looper.
  void InitStart();
  // The entry script and "main" again in the same VM; nothing else changes.
  void RestartMain();
  // Game restart: forgets every script bundle.
  void Restart() override;
  // Calls the Lua global "restartGame"; an error when it is missing.
  void RestartLua();

  // A global by (dotted) name; none for a missing one (the binding logs it).
  lua::LuaFunctionPtr GetFunction(std::string_view name) const;
  // Calls the global without arguments and releases it; a missing one is no call.
  void CallFunction(std::string_view name) const;
  // A new empty table, owned by the caller.
  lua::LuaTablePtr NewTable() const;
  // require(path) through the Lua global "require".
  void DoLuaRequire(std::string_view path);
  // Runs the file, read through the loader.
  void DoFile(std::string_view name);
  // The full path of a script on the search paths ("a.b" is "a/b"); none
  // when it is not there, or for an empty name outside the editor.
  std::optional<std::string> FindFile(std::string_view name) const;

  void AddSearchBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle);
  void ClearSearchBundle();

  // One full garbage-collection cycle.
  void LuaGC();
  // The current Lua traceback, or none.
  std::optional<std::string> TraceBack();

  // Starts the binding's Lua profiler (requires its module when no live
  // profiler is held); DetachProfiler stops it, clears its records and lets
  // it go. Without a profiler DetachProfiler does nothing.
  void AttachProfiler();
  void DetachProfiler();
  bool profilerAttached() const { return _profiler && _profiler->IsAlive(); }

  // Destroys the looper, disposes the VM and forgets the VM and the loader.
  // Nothing re-creates them.
  void Close();
  // Close as the scripts call it: the VM is forgotten at once, and closed
  // at the next frame, after the Lua call that asked for it has returned.
  void CloseFromScript();

  // The class logger: tag "LuaManager", framework prefix tag.
  static IZuLogger& s_logger();

 private:
  void CheckVm() const;
  // Drops the looper handle, the cached functions, the profiler and the loader.
  void ForgetHostObjects();
  void OpenLibs();
  void StartMain();
  // "main" without arguments; a content without one is an error line.
  void CallMain();
  void RegisterReadLuaString();

  static inline LuaManager* s_instance = nullptr;

  std::unique_ptr<lua::LuaState> _lua;
  std::shared_ptr<lua::LuaState> closing_;  // closed from a script, disposed at the next frame
  std::shared_ptr<LuaLoader> _loader;
  engine::Handle<lua::LuaLooper> _loop;
  lua::LuaFunctionPtr requireFunc;
  lua::LuaFunctionPtr traceBackFunc;
  lua::LuaTablePtr _profiler;
  std::optional<std::int64_t> mainFrame_;
};

}  // namespace ZuFramework
