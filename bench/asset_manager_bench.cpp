// 500 small text assets from 50 bundles (built by zu-content) through
// AssetManager::LoadAsset: cold (every bundle fetched, requests made) and warm
// (the requests cached), beside the reference: the same assets read with
// engine::AssetBundle::LoadFromFile and LoadAsset in a plain loop.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content_builder.h"
#include "core/zu_context.h"
#include "di/signal_bus.h"
#include "engine/asset_bundle.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "fixtures/launch_fixture.h"
#include "fixtures/temp_folder.h"
#include "launch/asset_manager.h"
#include "launch/patch_manager.h"
#include "script/register.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework;

constexpr int kBundles = 50;
constexpr int kAssetsPerBundle = 10;

const std::string kBundleSection = ZuFramework::testing::BundleSection();

std::string Two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The settings, the context, content and an engine with the patch manager
// and the asset manager on it; the manifest is loaded.
class Bench : public ZuFramework::testing::LaunchFixture {
 public:
  Bench() {
    SetUp();
    StartContext(kBundleSection);
    const fs::path source = folders.path() / "source";
    fixtures::WriteFile(source / "lua/ZuMain/zu_main.lua", "function main() end\n");
    fixtures::WriteFile(source / "resources/active_config.yaml",
                        std::string(ZuFramework::testing::kFrameworkSection) + kBundleSection);
    for (int b = 0; b < kBundles; ++b) {
      for (int a = 0; a < kAssetsPerBundle; ++a) {
        fixtures::WriteFile(source / ("bundles/game_b" + Two(b) + "/a" + Two(a) + ".txt"),
                            std::string(64, static_cast<char>('a' + a)));
        paths.push_back("Game/B" + Two(b) + "/a" + Two(a) + ".txt");
      }
    }
    zucontent::ContentOptions options{source, folders.path() / "content"};
    options.timeStamp = "T1";
    zucontent::BuildContent(options);
    engine::DownloadCache::Shared().SetFolders({cache.path()});
    engine = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                  .WithPersistentDataPath(data.path())
                                                  .WithContentPath(folders.path() / "content")
                                                  .WithVirtualClock(true)
                                                  .WithFps(60));
    engine::GameObject* object = engine::GameObject::Create("Launch");
    patch = object->AddComponent<PatchManager>();
    assets = object->AddComponent<AssetManager>();
    Await(patch->Initialize());
    Await(assets->LoadManifest());
    for (int b = 0; b < kBundles; ++b) {
      const AssetBundleFileInfo* info = patch->manifest().FileInfoDict.Find("game_b" + Two(b));
      files.push_back(folders.path() / "content/AssetBundles" / info->SignedFileName);
    }
  }
  ~Bench() override { TearDown(); }
  void TestBody() override {}

  void Await(engine::RoutineHandle routine) {
    engine->TickUntil([&] { return routine.IsDone(); }, 10.0);
  }
  // Loads every path in one group and runs frames until its callback; the
  // bytes read, for the check.
  std::size_t LoadAll() {
    std::size_t bytes = 0;
    bool done = false;
    group = assets->LoadAsset<engine::AssetType::TextAsset>(
        paths, [&](const std::vector<engine::AssetHandle>& loaded) {
          for (const auto& asset : loaded) bytes += asset ? asset->bytes().size() : 0;
          done = true;
        });
    // Frames run back to back on the virtual clock; only while fetches are
    // in flight does a frame wait (for their posts, at most 1/fps).
    auto settled = [&] { return done || assets->loadingAssetBundleNameList().empty(); };
    while (!done) {
      if (assets->loadingAssetBundleNameList().empty()) {
        engine->RunFrames(1, 1.0 / 60);
      } else {
        engine->TickUntil(settled, 60.0);
      }
    }
    return bytes;
  }

  fixtures::TempFolder folders, data, cache;
  PatchManager* patch = nullptr;
  AssetManager* assets = nullptr;
  std::vector<std::string> paths;
  std::vector<fs::path> files;
  std::shared_ptr<AssetGroupRequest> group;
};

void Check(benchmark::State& state, std::size_t bytes) {
  if (bytes != static_cast<std::size_t>(kBundles * kAssetsPerBundle * 64)) state.SkipWithError("wrong bytes");
}

// First load: every request made, every bundle fetched; evicted afterwards.
void BM_LoadAssetCold(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    Check(state, bench.LoadAll());
    state.PauseTiming();
    bench.group->Unload();
    bench.assets->UnloadCachedUnusedAssets();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBundles * kAssetsPerBundle);
}
BENCHMARK(BM_LoadAssetCold)->Unit(benchmark::kMillisecond);

// Every request cached: the group joins them and completes 0.02 s later.
void BM_LoadAssetWarm(benchmark::State& state) {
  Bench bench;
  bench.LoadAll();
  bench.group->Unload();
  for (auto _ : state) {
    Check(state, bench.LoadAll());
    bench.group->Unload();
  }
  state.SetItemsProcessed(state.iterations() * kBundles * kAssetsPerBundle);
}
BENCHMARK(BM_LoadAssetWarm)->Unit(benchmark::kMillisecond);

// Reference: the same assets straight from the bundle files.
void BM_LoadFromFileLoop(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int b = 0; b < kBundles; ++b) {
      std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(bench.files[b]);
      for (int a = 0; a < kAssetsPerBundle; ++a) {
        engine::AssetHandle asset = bundle->LoadAsset("a" + Two(a) + ".txt", engine::AssetType::TextAsset);
        bytes += asset ? asset->bytes().size() : 0;
      }
      bundle->Unload(true);
    }
    Check(state, bytes);
  }
  state.SetItemsProcessed(state.iterations() * kBundles * kAssetsPerBundle);
}
BENCHMARK(BM_LoadFromFileLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
