#include "lua/interrupt.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "lua/lua_api.h"

namespace lua {
namespace {

// Milliseconds of process CPU time between the profiler's checks: how long a
// compiled loop may run on after the interrupt is armed.
constexpr const char* kProfilerMode = "li500";

std::atomic<bool> g_armed{false};
std::atomic<long> g_raised{0};
std::atomic<bool> g_reachCompiledLoops{false};

struct States {
  std::mutex mutex;  // guards open and profiled; held across lua_sethook so no state closes under it
  std::vector<lua_State*> open;
  lua_State* profiled = nullptr;
};

States& TheStates() {
  static States states;
  return states;
}

void InterruptHook(lua_State* L, lua_Debug*) {
  if (!g_armed.load()) {
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  g_raised.fetch_add(1);
  luaL_error(L, "interrupted");
}

void Hook(lua_State* L) {
  lua_sethook(L, &InterruptHook, LUA_MASKCOUNT, 1);
}

// Nothing to record: the profiler is there for the checks it puts into
// compiled code.
void ProfilerTick(void*, lua_State*, int, int) {}

}  // namespace

void Interrupt::Arm() {
  States& s = TheStates();
  std::lock_guard lock(s.mutex);
  g_armed.store(true);
  for (lua_State* L : s.open) Hook(L);
}

void Interrupt::Disarm() {
  // Each hook removes itself at its next count once it sees this.
  g_armed.store(false);
}

bool Interrupt::armed() {
  return g_armed.load();
}

long Interrupt::raisedCount() {
  return g_raised.load();
}

void Interrupt::SetReachCompiledLoops(bool on) {
  g_reachCompiledLoops.store(on);
}

void Interrupt::Attach(lua_State* L) {
  States& s = TheStates();
  std::lock_guard lock(s.mutex);
  s.open.push_back(L);
  if (g_reachCompiledLoops.load() && s.profiled == nullptr) {
    luaJIT_profile_start(L, kProfilerMode, &ProfilerTick, nullptr);
    s.profiled = L;
  }
  if (g_armed.load()) Hook(L);
}

void Interrupt::Detach(lua_State* L) {
  States& s = TheStates();
  std::lock_guard lock(s.mutex);
  s.open.erase(std::remove(s.open.begin(), s.open.end(), L), s.open.end());
  if (s.profiled == L) {
    luaJIT_profile_stop(L);
    s.profiled = nullptr;
  }
}

}  // namespace lua
