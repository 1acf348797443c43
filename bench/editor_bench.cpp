// Exporting one full level (every board cell holding an item, blocks with
// spawn entries) as a Lua table source, against two references: the JSON
// library parsing and pretty-printing the same text, and a plain text
// substitution that unquotes each key in place.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/json_to_lua.h"
#include "editor/level_data.h"
#include "engine/console.h"

namespace {

using namespace ZuFramework::Editor;

const std::string& LevelText() {
  static const std::string text = [] {
    LevelData level;
    level.level = 1;
    level.fileName = "Levels/Level_1.json";
    level.InitItemDic();
    level.InitGridDataList();
    for (int row = 1; row <= 9; ++row) {
      for (int col = 1; col <= 7; ++col) {
        auto item = std::make_shared<ItemData>(1200 + col, row);
        if (col == 7) {
          item->itemID = 301;
          for (int k = 0; k < 3; ++k) item->AddSpawnItem(std::make_shared<ItemData>(1203, k + 1));
        }
        level.SetItemData(row, col, item);
      }
    }
    return ToJsonText(level);
  }();
  return text;
}

// The conversion logs every text it converts; measure the conversion, not
// standard error.
void Quiet() {
  engine::Console::SetStderrEnabled(false);
}

void BM_ExportLevel(benchmark::State& state) {
  Quiet();
  const std::string& text = LevelText();
  for (auto _ : state) benchmark::DoNotOptimize(JsonToLua::BCConvertJsonArray(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExportLevel);

void BM_ReferenceParseAndPrettyPrint(benchmark::State& state) {
  const std::string& text = LevelText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text).dump(4));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReferenceParseAndPrettyPrint);

void BM_ReferenceTextSubstitution(benchmark::State& state) {
  const std::string& text = LevelText();
  for (auto _ : state) {
    std::string s = text;
    for (char& c : s) c = c == '[' ? '{' : c == ']' ? '}' : c;
    for (std::size_t a = s.find(':'); a != std::string::npos; a = s.find(':', a - 1)) {
      const std::size_t q = s.rfind('"', a);
      s.erase(q, 1);
      s.erase(s.rfind('"', q - 1), 1);
    }
    std::string lua;
    lua.reserve(s.size() + s.size() / 8);
    for (char c : s) c == ':' ? lua.append(" =") : lua.append(1, c);
    benchmark::DoNotOptimize(lua);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReferenceTextSubstitution);

}  // namespace
