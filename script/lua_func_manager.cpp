#include "script/lua_func_manager.h"

namespace ZuFramework {

void LuaFuncManager::Awake() {
  s_instance = this;
}

void LuaFuncManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void LuaFuncManager::addCustomListener(const std::string& name, lua::LuaFunctionPtr func) {
  luaFuncDic[name] = std::move(func);
}

void LuaFuncManager::removeCustomListener(const std::string& name) {
  luaFuncDic.erase(name);
}

bool LuaFuncManager::hasCustomListener(const std::string& name) const {
  auto it = luaFuncDic.find(name);
  return it != luaFuncDic.end() && it->second && it->second->IsAlive();
}

void LuaFuncManager::dispatchCustomEvent(std::string name, lua::Bytes payload) {
  mByteEvents.Post({std::move(name), std::move(payload)});
}

void LuaFuncManager::dispatchCustomEvent(std::string name, bool payload) {
  mBoolEvents.Post({std::move(name), payload});
}

void LuaFuncManager::dispatchCustomEvent(std::string name, std::string payload) {
  mStringEvents.Post({std::move(name), std::move(payload)});
}

std::size_t LuaFuncManager::PendingCount() {
  return mByteEvents.Size() + mBoolEvents.Size() + mStringEvents.Size();
}

void LuaFuncManager::ClearQueuesForTests() {
  mByteEvents.Clear();
  mBoolEvents.Clear();
  mStringEvents.Clear();
}

template <class P>
void LuaFuncManager::Drain(tasks::MainThreadQueue<std::pair<std::string, P>>& queue) {
  // The listener runs outside the queue's lock, so it may post events itself.
  queue.Drain(
      [this](const std::pair<std::string, P>& event) {
        auto it = luaFuncDic.find(event.first);
        if (it == luaFuncDic.end() || !it->second || !it->second->IsAlive()) return;
        lua::LuaFunctionPtr listener = it->second;  // kept alive if the listener replaces itself
        listener->Call(event.second);
      },
      kDeliveryPasses);
}

void LuaFuncManager::Update() {
  Drain(mByteEvents);
  Drain(mBoolEvents);
  Drain(mStringEvents);
}

}  // namespace ZuFramework
