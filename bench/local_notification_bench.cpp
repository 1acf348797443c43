// A notification's data read from a JSON text of eight members (strings,
// numbers, a boolean, a nested object), alternating two texts so that every
// set reads; beside it the raw JSON reader filling the same map.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "services/local_notification.h"

namespace {

const std::string kTexts[2] = {
    R"({"title":"Dice are back","tab":"map","level":12,"ratio":1.5,"vip":true,"gift":"coin","n":3,"pos":{"x":1}})",
    R"({"title":"Dice are back!","tab":"map","level":13,"ratio":2.5,"vip":false,"gift":"gem","n":4,"pos":{"x":2}})",
};

void BM_LocalNotificationStringData(benchmark::State& state) {
  ZuFramework::LocalNotification notification;
  int i = 0;
  for (auto _ : state) {
    notification.SetStringData(kTexts[i ^= 1]);
    benchmark::DoNotOptimize(notification.data().size());
  }
}
BENCHMARK(BM_LocalNotificationStringData);

void BM_RawJsonReaderIntoMap(benchmark::State& state) {
  std::map<std::string, std::string> data;
  int i = 0;
  for (auto _ : state) {
    data.clear();
    const nlohmann::json document = nlohmann::json::parse(kTexts[i ^= 1]);
    for (const auto& [key, value] : document.items())
      data[key] = value.is_string() ? value.get<std::string>() : value.dump();
    benchmark::DoNotOptimize(data.size());
  }
}
BENCHMARK(BM_RawJsonReaderIntoMap);

}  // namespace
