// ZuPlayerPrefs against the engine's preferences store it sits on, and
// DictionaryPool against a fresh map per row.
#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/coroutine_proxy.h"
#include "core/dictionary_pool.h"
#include "core/zu_player_prefs.h"
#include "engine/engine.h"
#include "engine/preferences.h"

namespace {

using namespace ZuFramework;

// An engine without a data folder: the store works in memory.
struct Scope {
  Scope() {
    ZuPlayerPrefs::ResetForTests();
    CoroutineProxy::ResetForTests();
    engine::Preferences::ResetForTests();
  }
  ~Scope() {
    ZuPlayerPrefs::ResetForTests();
    CoroutineProxy::ResetForTests();
  }
  engine::Engine engine;
};

void BM_PlayerPrefsGetIntCached(benchmark::State& state) {
  Scope scope;
  engine::Preferences::SetInt("Sound.Volume", 7);
  ZuPlayerPrefs::GetInt("Sound.Volume");
  for (auto _ : state) benchmark::DoNotOptimize(ZuPlayerPrefs::GetInt("Sound.Volume"));
}
BENCHMARK(BM_PlayerPrefsGetIntCached);

void BM_PreferencesGetInt(benchmark::State& state) {
  Scope scope;
  engine::Preferences::SetInt("Sound.Volume", 7);
  for (auto _ : state) benchmark::DoNotOptimize(engine::Preferences::GetInt("Sound.Volume"));
}
BENCHMARK(BM_PreferencesGetInt);

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("Burst.Key" + std::to_string(i));
  return keys;
}

// 1,000 changed keys, then the frames the flush routine needs to write them
// all (its quiet period, then six writes a frame).
void BM_PlayerPrefsBurstFlushed(benchmark::State& state) {
  Scope scope;
  const auto keys = Keys();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (const auto& key : keys) ZuPlayerPrefs::SetInt(key, round);
    while (ZuPlayerPrefs::IsFlushScheduled()) scope.engine.Tick();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlayerPrefsBurstFlushed);

void BM_PreferencesBurst(benchmark::State& state) {
  Scope scope;
  const auto keys = Keys();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (const auto& key : keys) engine::Preferences::SetInt(key, round);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PreferencesBurst);

// One query row of five columns.
template <class Map>
void FillRow(Map& row, std::int64_t i) {
  row["id"] = i;
  row["name"] = std::string("player");
  row["level"] = std::int64_t{12};
  row["score"] = 3.5;
  row["flag"] = true;
}

void BM_DictionaryPoolRow(benchmark::State& state) {
  DictionaryPool::ResetForTests();
  std::int64_t i = 0;
  for (auto _ : state) {
    DictionaryPool::Dictionary row = DictionaryPool::Retrive();
    FillRow(row, ++i);
    benchmark::DoNotOptimize(row);
    DictionaryPool::Recycle(row);
  }
  DictionaryPool::ResetForTests();
}
BENCHMARK(BM_DictionaryPoolRow);

void BM_FreshMapRow(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    std::unordered_map<std::string, std::any> row;
    FillRow(row, ++i);
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(BM_FreshMapRow);

}  // namespace

BENCHMARK_MAIN();
