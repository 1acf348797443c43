// The Lua list adapter scrolling a 10,000-row list from top to bottom, one
// row a step (each step brings one row into view and fills it through the
// Lua fill function), beside a plain loop calling the same Lua function as
// many times on one row object. Counters: fills per pass and the live row
// objects the adapter made.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/game_object.h"
#include "engine/lua/register.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "fixtures/ui_scene.h"
#include "lua/delegate.h"
#include "lua/lua_state.h"
#include "script/lua_list_adapter.h"

namespace {

constexpr int kRows = 10000;
const char* kFill = "Fills = 0 function fill(row, index) Fills = Fills + 1 row.name = 'Row ' .. index end";

void BM_LuaListAdapterScrollTopToBottom(benchmark::State& bench) {
  ui::testing::UiScene scene(1000, 2000);
  lua::LuaState state;
  engine::RegisterLuaApi(state);
  state.DoString(kFill);
  engine::GameObject* view = scene.Element("List", {0, 0, 400, 1000});
  view->AddComponent<ui::ScrollRect>();
  engine::GameObject* content = scene.Element("Content", {0, 0, 400, 1000}, view);
  engine::GameObject* row = scene.Element("Row", {0, 0, 400, 100}, view);
  row->SetActive(false);
  auto* list = view->AddComponent<ZuFramework::LuaListAdapter>();
  list->Parameters.content = ui::RectTransform::Of(content);
  list->Parameters.itemPrefab = row;
  list->Init();
  list->BindDataSource(kRows, lua::MakeDelegate<void(engine::GameObject*, std::int32_t)>(state.GetFunction("fill")));
  int fillsBefore = state.GetTable("_G")->Get<int>("Fills");
  for (auto _ : bench) {
    list->SetNormalizedPosition(1);
    for (int i = 0; i < kRows; ++i) list->ScrollTo(i);
  }
  int fills = state.GetTable("_G")->Get<int>("Fills") - fillsBefore;
  bench.counters["fills_per_pass"] = static_cast<double>(fills) / static_cast<double>(bench.iterations());
  bench.counters["live_rows"] = list->createdHoldersCount();
}
BENCHMARK(BM_LuaListAdapterScrollTopToBottom)->Unit(benchmark::kMillisecond);

// The same Lua fill function called for every row of a pass in a plain loop.
void BM_PlainLoopFillSameRows(benchmark::State& bench) {
  ui::testing::UiScene scene(1000, 2000);
  lua::LuaState state;
  engine::RegisterLuaApi(state);
  state.DoString(kFill);
  engine::GameObject* row = scene.Element("Row", {0, 0, 400, 100});
  auto fill = lua::MakeDelegate<void(engine::GameObject*, std::int32_t)>(state.GetFunction("fill"));
  for (auto _ : bench) {
    for (int i = 0; i < kRows; ++i) fill(row, i);
  }
  bench.counters["fills_per_pass"] = kRows;
}
BENCHMARK(BM_PlainLoopFillSameRows)->Unit(benchmark::kMillisecond);

}  // namespace
