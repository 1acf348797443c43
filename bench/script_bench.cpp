// The script host's hot paths. Event throughput: 4 threads post text events
// at once, then one frame delivers them all to a Lua listener; items are the
// events. Guarded calls: LuaFunctionHelper::Call with two arguments beside the
// same call made directly through the binding's reference.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "core/zu_logger.h"
#include "engine/engine.h"
#include "lua/lua_state.h"
#include "script/lua_func_manager.h"
#include "script/lua_function_helper.h"

namespace {

using ZuFramework::LuaFuncManager;
using ZuFramework::LuaFunctionHelper;

void BM_DispatchFromFourThreadsIntoOneFrame(benchmark::State& bench) {
  const int perThread = static_cast<int>(bench.range(0));
  engine::Engine engine;
  lua::LuaState state;
  state.DoString("COUNT = 0; function onEvent(p) COUNT = COUNT + 1 end");
  auto* manager = engine::GameObject::Create("Launch")->AddComponent<LuaFuncManager>();
  manager->addCustomListener("bench", state.GetFunction("onEvent"));
  const std::string payload = "{\"event\":\"rewarded\"}";
  for (auto _ : bench) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < perThread; ++i) LuaFuncManager::dispatchCustomEvent("bench", payload);
      });
    }
    for (auto& thread : threads) thread.join();
    engine.Tick();
  }
  bench.SetItemsProcessed(bench.iterations() * 4 * perThread);
  LuaFuncManager::ClearQueuesForTests();
}
BENCHMARK(BM_DispatchFromFourThreadsIntoOneFrame)->Arg(1000)->Arg(10000)->UseRealTime();

const char* kTwoArgs = "function twoArgs(a, b) return a end";

void BM_HelperCallTwoArguments(benchmark::State& bench) {
  lua::LuaState state;
  state.DoString(kTwoArgs);
  auto f = state.GetFunction("twoArgs");
  for (auto _ : bench) LuaFunctionHelper::Call(f, true, 42);
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_HelperCallTwoArguments);

void BM_DirectCallTwoArguments(benchmark::State& bench) {
  lua::LuaState state;
  state.DoString(kTwoArgs);
  auto f = state.GetFunction("twoArgs");
  for (auto _ : bench) f->Call(true, 42);
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_DirectCallTwoArguments);

}  // namespace
