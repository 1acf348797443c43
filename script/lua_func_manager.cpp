#include "script/lua_func_manager.h"

#include <optional>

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
  std::lock_guard lock(m_lockObject);
  mByteEvents.emplace_back(std::move(name), std::move(payload));
}

void LuaFuncManager::dispatchCustomEvent(std::string name, bool payload) {
  std::lock_guard lock(m_lockObject);
  mBoolEvents.emplace_back(std::move(name), payload);
}

void LuaFuncManager::dispatchCustomEvent(std::string name, std::string payload) {
  std::lock_guard lock(m_lockObject);
  mStringEvents.emplace_back(std::move(name), std::move(payload));
}

std::size_t LuaFuncManager::PendingCount() {
  std::lock_guard lock(m_lockObject);
  return mByteEvents.size() + mBoolEvents.size() + mStringEvents.size();
}

void LuaFuncManager::ClearQueuesForTests() {
  std::lock_guard lock(m_lockObject);
  mByteEvents.clear();
  mBoolEvents.clear();
  mStringEvents.clear();
}

template <class P>
void LuaFuncManager::Drain(std::deque<std::pair<std::string, P>>& queue) {
  for (;;) {
    std::optional<std::pair<std::string, P>> event;
    {
      // The emptiness test and the removal under one hold; the listener runs
      // after the lock is released, so it may post events itself.
      std::lock_guard lock(m_lockObject);
      if (queue.empty()) return;
      event.emplace(std::move(queue.front()));
      queue.pop_front();
    }
    auto it = luaFuncDic.find(event->first);
    if (it == luaFuncDic.end() || !it->second || !it->second->IsAlive()) continue;
    lua::LuaFunctionPtr listener = it->second;  // kept alive if the listener replaces itself
    listener->Call(event->second);
  }
}

void LuaFuncManager::Update() {
  Drain(mByteEvents);
  Drain(mBoolEvents);
  Drain(mStringEvents);
}

}  // namespace ZuFramework
