// The asset manager over content built by zu-content: bundle names of asset
// paths, variants, bundle loads with their dependencies and the references
// held on them, the built-in or downloaded copy of each; asset requests,
// groups, the cache and its eviction on the virtual clock, the restart.
#include "launch/asset_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content_builder.h"
#include "core/lua_binding_proxies.h"
#include "core/zu_argument_error.h"
#include "core/zu_context.h"
#include "di/signal_bus.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/lua/register.h"
#include "engine/preferences.h"
#include "fixtures/launch_fixture.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"
#include "launch/asset_display_in_editor.h"
#include "launch/patch_manager.h"
#include "launch/register.h"
#include "lua/coroutines.h"
#include "lua/file_source.h"
#include "script/lua_loader.h"
#include "script/lua_manager.h"
#include "script/register.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteFile;

const std::string kBundleSection = testing::BundleSection(R"(  luaBundlePrefix: lua_
  variantsBundlePrefix: art_variants_
  atlasFolder: Atlas/
  variantsFolder: Art/Variants
)");

// Three bundles over two shared dependencies and a variant pair; "game_ui"
// carries the version in its bytes.
void WriteSource(const fs::path& s, int version) {
  WriteFile(s / "lua/ZuMain/zu_main.lua", "function main() end\n");
  WriteFile(s / "resources/active_config.yaml", std::string(testing::kFrameworkSection) + kBundleSection);
  WriteFile(s / "bundles/common/common.txt", "common");
  WriteFile(s / "bundles/shared/shared.txt", "shared");
  WriteFile(s / "bundles/art_variants_ui.hd/btn.txt", "hd button");
  WriteFile(s / "bundles/art_variants_ui.sd/btn.txt", "sd button");
  WriteFile(s / "bundles/game_ui/shop.txt", "shop v" + std::to_string(version));
  WriteFile(s / "bundles/game_ui.deps", "common\nart_variants_ui\n");
  WriteFile(s / "bundles/game_shop/item.txt", "item");
  WriteFile(s / "bundles/game_shop.deps", "common\nshared\n");
  WriteFile(s / "bundles/game_map/map.txt", "map");
  WriteFile(s / "bundles/game_map.deps", "shared\n");
  WriteFile(s / "bundles/atlas_main_icons.spriteatlas/Icons.spriteatlas", "icons atlas");
  WriteFile(s / "bundles/lua_game/util.lua", "return 1\n");
  // Twenty small bundles of ten assets each, for many requests at once.
  for (int b = 0; b < 20; ++b)
    for (int a = 0; a < 10; ++a)
      WriteFile(s / ("bundles/game_q" + std::to_string(b) + "/a" + std::to_string(a) + ".txt"),
                std::to_string(b) + "." + std::to_string(a));
}

class AssetManagerBundleTest : public testing::LaunchFixture {
 protected:
  static void SetUpTestSuite() {
    s_folders = std::make_unique<fixtures::TempFolder>();
    for (int v : {1, 2}) {
      const fs::path source = s_folders->path() / ("source" + std::to_string(v));
      WriteSource(source, v);
      zucontent::ContentOptions options{source, s_folders->path() / ("content" + std::to_string(v))};
      options.timeStamp = "T1";
      zucontent::BuildContent(options);
    }
  }
  static void TearDownTestSuite() { s_folders.reset(); }

  void SetUp() override {
    LaunchFixture::SetUp();
    StartContext(kBundleSection);
    fs::copy(s_folders->path() / "content1", content.path(), fs::copy_options::recursive);
    engine::DownloadCache::Shared().SetFolders({cache.path()});
    engine = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                  .WithPersistentDataPath(data.path())
                                                  .WithContentPath(content.path())
                                                  .WithVirtualClock(true)
                                                  .WithFps(60));
  }

  // The patch manager initialised and the asset manager with its manifest.
  void Start() {
    object = engine::GameObject::Create("Launch");
    patch = object->AddComponent<PatchManager>();
    assets = object->AddComponent<AssetManager>();
    Await(patch->Initialize());
    Await(assets->LoadManifest());
    ASSERT_TRUE(assets->manifest().has_value());
  }

  void Await(engine::RoutineHandle routine) {
    ASSERT_TRUE(engine->TickUntil([&] { return routine.IsDone(); }, 5.0));
  }

  void Load(const std::string& name,
            AssetManager::BundleLoadType type = AssetManager::BundleLoadType::Default) {
    Await(assets->StartRoutine(assets->LoadBundleInCoroutine(name, type)));
  }

  int Count(const std::string& name) const {
    auto found = assets->loadedAssetBundleDict().find(name);
    return found == assets->loadedAssetBundleDict().end() ? 0 : found->second.referencedCount;
  }

  std::string Text(const std::string& bundle, const std::string& asset) {
    AssetBundleInfo* info = assets->GetLoadedAssetBundle(bundle);
    if (info == nullptr) return "<no bundle>";
    engine::AssetHandle handle = info->assetBundle->LoadAsset(asset, engine::AssetType::TextAsset);
    return handle ? handle->text() : "<no asset>";
  }

  static inline std::unique_ptr<fixtures::TempFolder> s_folders;
  fixtures::TempFolder content, data, cache;
  engine::GameObject* object = nullptr;
  PatchManager* patch = nullptr;
  AssetManager* assets = nullptr;
};

TEST_F(AssetManagerBundleTest, BundleNamesOfAssetPaths) {
  struct Case {
    const char* path;
    const char* bundle;
  };
  const Case cases[] = {
      {"Atlas/Main/Icons.spriteatlas", "atlas_main_icons.spriteatlas"},
      {"atlas/main/icons.spriteatlas", "atlas_main"},  // the atlas folder compares case and all
      {"Art/Variants/HD/Ui/Shop/btn.png", "art_variants_ui_shop.hd"},
      {"Art/Variants/hd/ui/shop/btn.png", "art_variants_ui_shop.hd"},
      {"Game/Ui/Shop/Items/Big/gem.png", "game_ui_shop"},
      {"game/ui/shop/items/big/gem.png", "game_ui_shop"},
      {"Game/Ui/Shop/gem.png", "game_ui_shop"},
      {"Game/Ui/gem.png", "game_ui"},
      {"Gem", "Gem"},
      {"a//b.png", "a_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AssetManager::GetBundleNameByPath(c.path), c.bundle);
  }
  EXPECT_EQ(AssetManager::GetBundleNameByFloderPath("Game/Ui"), "game_ui");
  EXPECT_EQ(AssetManager::GetBundleNameByFloderPath("Game/Ui/"), "game_ui");
  EXPECT_EQ(AssetManager::GetAssetNameByPath("Game/Ui/gem.png"), "gem.png");
  EXPECT_EQ(AssetManager::GetAssetNameByPath("gem.png"), "gem.png");
  // Too short for a variant path: an error, not a read past the segments.
  EXPECT_THROW(AssetManager::GetBundleNameByPath("Art/Variants"), ZuArgumentError);
}

TEST_F(AssetManagerBundleTest, DependenciesAreLoadedFirstAndCountedOncePerHolder) {
  Start();
  Load("common", AssetManager::BundleLoadType::Dependency);
  ASSERT_EQ(Count("common"), 1);
  std::vector<std::string> variants{"HD"};
  assets->SetActiveVariants(variants);
  EXPECT_EQ(variants, (std::vector<std::string>{"hd"}));
  EXPECT_EQ(assets->RemapVariantName("art_variants_ui.sd"), "art_variants_ui.hd");
  EXPECT_EQ(assets->RemapVariantName("game_ui"), "game_ui");

  Load("game_ui");
  EXPECT_EQ(Count("common"), 2);
  EXPECT_EQ(Count("art_variants_ui.hd"), 1);
  EXPECT_EQ(Count("art_variants_ui.sd"), 0);
  EXPECT_EQ(Count("game_ui"), 1);
  EXPECT_EQ(assets->dependencyDict().at("game_ui"),
            (std::vector<std::string>{"common", "art_variants_ui.hd"}));
  EXPECT_EQ(Text("art_variants_ui.hd", "btn.txt"), "hd button");

  // Two holders: the first unload keeps the bundle and its dependencies.
  Load("game_ui");
  EXPECT_EQ(Count("game_ui"), 2);
  EXPECT_EQ(Count("common"), 2);  // once per holder: the one game_ui
  assets->UnloadBundle("game_ui");
  EXPECT_EQ(Count("game_ui"), 1);
  EXPECT_EQ(Count("common"), 2);
  assets->UnloadBundle("game_ui");
  EXPECT_EQ(Count("game_ui"), 0);
  EXPECT_EQ(Count("common"), 1);
  EXPECT_EQ(Count("art_variants_ui.hd"), 0);
  EXPECT_FALSE(assets->dependencyDict().contains("game_ui"));
}

TEST_F(AssetManagerBundleTest, TwoLoadsInOneFrameMakeOneFetch) {
  Start();
  assets->StartRoutine(assets->LoadBundleInCoroutine("game_map", AssetManager::BundleLoadType::Default));
  engine::RoutineHandle second =
      assets->StartRoutine(assets->LoadBundleInCoroutine("game_map", AssetManager::BundleLoadType::Default));
  // The second waits for the first's fetches, then takes references.
  Await(second);
  engine->TickUntil([&] { return assets->loadingAssetBundleNameList().empty(); }, 5.0);
  EXPECT_EQ(Count("game_map"), 2);
  EXPECT_EQ(Count("shared"), 1);
}

TEST_F(AssetManagerBundleTest, LookupNeedsEveryDependencyLoaded) {
  Start();
  Load("game_shop");
  ASSERT_NE(assets->GetLoadedAssetBundle("game_shop"), nullptr);
  ASSERT_TRUE(assets->UnloadBundleInternal("shared", true));
  EXPECT_EQ(assets->GetLoadedAssetBundle("game_shop"), nullptr);
}

TEST_F(AssetManagerBundleTest, FailedBundleGivesBackItsDependenciesReferences) {
  Start();
  Load("common", AssetManager::BundleLoadType::Dependency);
  // The bundle's file is gone from the built-in folder.
  const AssetBundleFileInfo* shop = patch->manifest().FileInfoDict.Find("game_shop");
  ASSERT_NE(shop, nullptr);
  fs::remove(content.path() / "AssetBundles" / shop->SignedFileName);
  capture = std::make_shared<testing::CaptureOutput>();
  ZuLogger::AddLoggerOutput(capture);
  Load("game_shop");
  EXPECT_EQ(assets->GetLoadedAssetBundle("game_shop"), nullptr);
  EXPECT_EQ(Count("common"), 1);
  EXPECT_EQ(Count("shared"), 0);
  EXPECT_FALSE(assets->dependencyDict().contains("game_shop"));
  bool logged = false;
  for (const std::string& line : capture->texts())
    logged =
        logged || line.find("Load AssetBundle failed. BundleName: game_shop Error: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(AssetManagerBundleTest, NewerCopyOnlyWhereTheServingManifestsSignSaysSo) {
  // The second version applied: its signed files in the persistent folder.
  const fs::path v2 = s_folders->path() / "content2/AssetBundles";
  fs::create_directories(data.path() / "AssetBundles");
  for (const auto& entry : fs::directory_iterator(v2)) {
    if (entry.path().filename() != "build_info.txt")
      fs::copy_file(entry.path(), data.path() / "AssetBundles" / entry.path().filename());
  }
  engine::Preferences::SetString("Patch.BuildTimestamp", "T1");
  const std::string record = fixtures::ReadFile(v2 / "build_info.txt");
  engine::Preferences::SetString("Patch.ConfigSign", AssetBundleBuildInfo(record).ConfigSign);
  Start();
  ASSERT_EQ(patch->configSign(), AssetBundleBuildInfo(record).ConfigSign);
  Load("game_ui");
  Load("game_shop");
  EXPECT_EQ(Text("game_ui", "shop.txt"), "shop v2");
  EXPECT_EQ(Text("game_shop", "item.txt"), "item");
  EXPECT_TRUE(patch->GetFileLocalURL("game_ui").starts_with(patch->persistentDataURL()));
  EXPECT_TRUE(patch->GetFileLocalURL("game_shop").starts_with(patch->streamingAssetsURL()));
}

TEST_F(AssetManagerBundleTest, ManifestReloadAndVariantsBeforeIt) {
  object = engine::GameObject::Create("Launch");
  patch = object->AddComponent<PatchManager>();
  assets = object->AddComponent<AssetManager>();
  Await(patch->Initialize());
  std::vector<std::string> variants{"HD"};
  assets->SetActiveVariants(variants);
  EXPECT_EQ(variants, (std::vector<std::string>{"HD"}));  // not lowered without a manifest
  EXPECT_EQ(assets->RemapVariantName("art_variants_ui.sd"), "art_variants_ui.sd");
  Load("game_ui");  // a Default load needs the manifest
  EXPECT_EQ(Count("game_ui"), 0);
  Await(assets->LoadManifest());
  EXPECT_EQ(Count("bundlemanifest"), 1);
  Await(assets->LoadManifest());
  EXPECT_EQ(Count("bundlemanifest"), 1);
  EXPECT_TRUE(assets->manifest().has_value());
}

TEST_F(AssetManagerBundleTest, GetExistsPathInKeepsTheListedBundlesPaths) {
  Start();
  EXPECT_EQ(patch->GetExistsPathIn({"Game/Map", "Game/Nowhere", "Game/Ui/", "Game/Shop/Extra"}),
            (std::vector<std::string>{"Game/Map", "Game/Ui/"}));
}

struct NoBinder {};
struct NoDelegates {};

TEST_F(AssetManagerBundleTest, LuaBundlesReachTheScriptHostWithoutTheirPrefix) {
  // A script host with nothing bound: only its loader is looked at.
  auto& module = Registry().Module("asset_manager_test");
  module.Class<NoBinder>("NoBinder").Attribute(ZuLuaBinderEntry{[](lua_State*) {}});
  module.Class<NoDelegates>("NoDelegates").Attribute(ZuDelegateFactoryEntry{{}, {}, {}, {}, [] {}});
  LuaBinder::Setup(*Registry().Find<NoBinder>());
  DelegateFactory::Setup(*Registry().Find<NoDelegates>());
  Start();
  LuaManager* lua = object->AddComponent<LuaManager>();
  Await(assets->LoadLuaBundle());
  const auto& bundles = lua->loader()->searchBundles();
  ASSERT_EQ(bundles.size(), 1u);
  EXPECT_EQ(bundles.begin()->first, "game");
  EXPECT_TRUE(bundles.begin()->second->Contains("util.lua"));
  EXPECT_EQ(Count("lua_game"), 1);
  engine::DestroyImmediate(object);
  lua::FileSource::SetCurrent(nullptr);
  LuaBinder::ResetForTests();
  DelegateFactory::ResetForTests();
}

// What a group's callback received, and how often.
struct Received {
  int calls = 0;
  std::vector<std::string> texts;  // "<missing>" for a failed entry
  AssetGroupRequest::Callback Callback() {
    return [this](const std::vector<engine::AssetHandle>& assets) {
      ++calls;
      texts.clear();
      for (const auto& asset : assets) texts.push_back(asset ? asset->text() : "<missing>");
    };
  }
};

class AssetManagerRequestTest : public AssetManagerBundleTest {
 protected:
  std::shared_ptr<AssetGroupRequest> Request(const std::vector<std::string>& paths, Received& received) {
    return assets->LoadAsset<engine::AssetType::TextAsset>(paths, received.Callback());
  }
  void Frames(int count) { engine->RunFrames(count, 1.0 / 60); }
  bool Logged(const std::string& part) const {
    for (const std::string& line : capture->texts())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(AssetManagerRequestTest, GroupsSkipEmptyPathsAndCompleteOutsideTheCall) {
  Start();
  Received first;
  auto group = Request({"Game/Ui/shop.txt", "", "Game/Map/nothing.txt"}, first);
  EXPECT_EQ(group->size(), 2u);
  EXPECT_TRUE(Logged("Path canot be empty."));
  ASSERT_TRUE(engine->TickUntil([&] { return first.calls > 0; }, 5.0));
  EXPECT_EQ(first.texts, (std::vector<std::string>{"shop v1", "<missing>"}));
  EXPECT_TRUE(Logged("Load asset failed??:Game/Map/nothing.txt"));
  EXPECT_EQ(group->GetAsset(0)->text(), "shop v1");
  EXPECT_FALSE(group->GetAsset(1));
  EXPECT_FALSE(group->GetAsset(2));

  // Already finished (the failed one stays failed): complete 0.02 s later, not in the call.
  for (const std::vector<std::string>& paths :
       {std::vector<std::string>{"Game/Ui/shop.txt", "Game/Map/nothing.txt"}, std::vector<std::string>{}}) {
    Received again;
    Request(paths, again);
    EXPECT_EQ(again.calls, 0);
    Frames(3);
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(again.texts.size(), paths.size());
  }
  EXPECT_EQ(assets->assetRequestDict().at("Game/Ui/shop.txt")->referencedCount(), 2);

  // Unloaded before it completes: no callback, no asset, references returned.
  Received cancelled;
  auto pending = Request({"Game/Shop/item.txt", "Game/Shop/item.txt"}, cancelled);
  EXPECT_EQ(assets->assetRequestDict().at("Game/Shop/item.txt")->referencedCount(), 2);
  pending->Unload();
  EXPECT_EQ(assets->assetRequestDict().at("Game/Shop/item.txt")->referencedCount(), 0);
  Frames(10);
  EXPECT_EQ(cancelled.calls, 0);
  EXPECT_FALSE(pending->GetAsset(0));
}

TEST_F(AssetManagerRequestTest, EvictionByCountAndByAgeOneASecond) {
  Start();
  const std::int64_t baseline = engine::AssetBundle::LoadedCount();
  // Five unused requests: kept until the oldest is unused for more than 10 s.
  std::vector<std::shared_ptr<AssetGroupRequest>> groups;
  Received ignored;
  for (int i = 0; i < 5; ++i)
    groups.push_back(Request({"Game/Ui/missing" + std::to_string(i) + ".txt"}, ignored));
  ASSERT_TRUE(engine->TickUntil([&] { return ignored.calls == 5; }, 5.0));
  EXPECT_EQ(engine::AssetBundle::LoadedCount(), baseline + 3);  // game_ui, common, art_variants_ui.hd
  for (auto& group : groups) {
    group->Unload();
    Frames(1);
  }
  engine->RunFor(9.0);
  EXPECT_EQ(assets->assetRequestDict().size(), 5u);
  engine->RunFor(2.0);  // one check since the oldest passed 10 s unused
  EXPECT_EQ(assets->assetRequestDict().size(), 4u);
  EXPECT_FALSE(assets->assetRequestDict().contains("Game/Ui/missing0.txt"));  // the longest unused
  engine->RunFor(10.0);
  EXPECT_TRUE(assets->assetRequestDict().empty());
  // Every bundle reference came back with the last request.
  EXPECT_EQ(engine::AssetBundle::LoadedCount(), baseline);
}

TEST_F(AssetManagerRequestTest, OverfullCacheLosesOneRequestASecond) {
  Start();
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i) paths.push_back("Game/Ui/missing" + std::to_string(i) + ".txt");
  Received done;
  auto group = Request(paths, done);
  ASSERT_TRUE(engine->TickUntil([&] { return done.calls == 1; }, 10.0));
  group->Unload();
  std::size_t last = assets->assetRequestDict().size();
  for (int second = 0; second < 5; ++second) {
    engine->RunFor(1.0);
    const std::size_t now = assets->assetRequestDict().size();
    EXPECT_LE(last - now, 1u);
    last = now;
  }
  EXPECT_GE(150u - last, 4u);
  EXPECT_LE(150u - last, 5u);
}

TEST_F(AssetManagerRequestTest, EngineCleanUpAtMostOnceAnIntervalUnlessForced) {
  Start();
  const std::int64_t calls = engine::UnloadUnusedAssetsCount();
  assets->TryUnloadUnusedAssets();  // within the first 120 s
  EXPECT_EQ(engine::UnloadUnusedAssetsCount(), calls);
  engine->RunFor(121.0);
  assets->TryUnloadUnusedAssets();
  EXPECT_EQ(engine::UnloadUnusedAssetsCount(), calls + 1);
  engine->RunFor(60.0);
  assets->TryUnloadUnusedAssets();
  EXPECT_EQ(engine::UnloadUnusedAssetsCount(), calls + 1);
  assets->ForceUnloadUnusedAssets();
  EXPECT_EQ(engine::UnloadUnusedAssetsCount(), calls + 2);
}

TEST_F(AssetManagerRequestTest, RestartMidLoadCallsNothingAndKeepsHeldAssets) {
  Start();
  Received held;
  auto group = Request({"Game/Map/map.txt"}, held);
  ASSERT_TRUE(engine->TickUntil([&] { return held.calls == 1; }, 5.0));
  engine::AssetHandle kept = group->GetAsset(0);
  Received late, delayed;
  Request({"Game/Shop/item.txt"}, late);   // mid-load
  Request({"Game/Map/map.txt"}, delayed);  // complete: scheduled 0.02 s ahead
  assets->Restart();
  Frames(30);
  EXPECT_EQ(late.calls, 0);
  EXPECT_EQ(delayed.calls, 0);
  EXPECT_FALSE(assets->manifest().has_value());
  EXPECT_TRUE(assets->variants().empty());
  EXPECT_TRUE(assets->loadedAssetBundleDict().empty());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text(), "map");
  Await(assets->LoadManifest());
  EXPECT_TRUE(assets->manifest().has_value());
}

TEST_F(AssetManagerRequestTest, ManyRequestsOverManyBundlesReturnEveryReference) {
  Start();
  const std::int64_t baseline = engine::AssetBundle::LoadedCount();
  std::vector<std::string> paths, expected;
  for (int b = 0; b < 20; ++b) {
    for (int a = 0; a < 10; ++a) {
      paths.push_back("Game/Q" + std::to_string(b) + "/a" + std::to_string(a) + ".txt");
      expected.push_back(std::to_string(b) + "." + std::to_string(a));
    }
  }
  Received done;
  auto group = Request(paths, done);
  // Runs start at once while at most 6 fetches are in flight: 7, the rest queued.
  EXPECT_EQ(assets->loadingAssetBundleNameList().size(), 7u);
  ASSERT_TRUE(engine->TickUntil([&] { return done.calls == 1; }, 30.0));
  EXPECT_EQ(done.texts, expected);
  for (int b = 0; b < 20; ++b) EXPECT_EQ(Count("game_q" + std::to_string(b)), 10) << b;
  group->Unload();
  assets->UnloadCachedUnusedAssets();
  // One reference per request: all of them back, every bundle unloaded.
  EXPECT_EQ(engine::AssetBundle::LoadedCount(), baseline);
  EXPECT_EQ(assets->loadedAssetBundleDict().size(), 1u);  // the manifest bundle
}

TEST_F(AssetManagerRequestTest, TheQueueHeadIsNeverEvicted) {
  Start();
  assets->SetMaxCacheTime(0);
  // No run starts at once, and none ends to advance the queue: both requests
  // stay queued, the first at the head.
  assets->SetMaxSimultaneousLoadingCount(-1);
  Received ignored;
  auto head = Request({"Game/Map/map.txt"}, ignored);
  head->Unload();
  Frames(1);
  auto second = Request({"Game/Shop/item.txt"}, ignored);
  second->Unload();
  engine->RunFor(3.0);
  EXPECT_TRUE(assets->assetRequestDict().contains("Game/Map/map.txt"));  // the longest unused
  EXPECT_FALSE(assets->assetRequestDict().contains("Game/Shop/item.txt"));
}

TEST_F(AssetManagerRequestTest, TheEditorDisplayListsBundlesAndRequestsOnlyInTheEditor) {
  for (bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor" : "client");
    engine::Application::SetPlatform(editor ? engine::RuntimePlatform::LinuxEditor
                                            : engine::RuntimePlatform::LinuxPlayer);
    Start();
    Received done;
    auto held = Request({"Game/Map/map.txt"}, done);
    auto released = Request({"Game/Shop/item.txt"}, done);
    ASSERT_TRUE(engine->TickUntil([&] { return done.calls == 2; }, 5.0));
    released->Unload();
    engine->RunFor(1.5);
    auto* display = object->GetComponentInChildren<AssetDisplayInEditor>(true);
    ASSERT_EQ(display != nullptr, editor);
    if (editor) {
      EXPECT_EQ(display->gameObject()->name(), "AssetDisplayInEditor");
      EXPECT_EQ(display->_loadedBundles,
                (std::vector<std::string>{"bundlemanifest", "common", "game_map", "game_shop", "shared"}));
      EXPECT_EQ(display->_loadedAssets, (std::vector<std::string>{"Game/Map/map.txt"}));
      EXPECT_EQ(display->_unloadedAssets, (std::vector<std::string>{"Game/Shop/item.txt"}));
    }
    engine::DestroyImmediate(object);
  }
  engine::Application::ResetForTests();
}

// Takes and returns the request of one path in every frame's update.
struct Churn : engine::Component {
  std::string path;
  void Update() override {
    AssetManager::Instance()->LoadAsset<engine::AssetType::TextAsset>(path, nullptr)->Unload();
  }
};

TEST_F(AssetManagerRequestTest, ARequestReleasedInTheChecksFrameIsNotEvicted) {
  Start();
  assets->SetMaxCacheCount(0);
  assets->SetMaxCacheTime(0);
  Received done;
  Request({"Game/Map/map.txt"}, done)->Unload();
  ASSERT_TRUE(
      engine->TickUntil([&] { return done.calls == 1 || assets->assetRequestQueueSize() == 0; }, 5.0));
  Frames(1);
  const std::weak_ptr<AssetRequest> original = assets->assetRequestDict().at("Game/Map/map.txt");
  engine::GameObject::Create("Churn")->AddComponent<Churn>()->path = "Game/Map/map.txt";
  engine->RunFor(5.0);
  // Still the first request: never evicted (and made again by the churn).
  ASSERT_TRUE(assets->assetRequestDict().contains("Game/Map/map.txt"));
  EXPECT_EQ(assets->assetRequestDict().at("Game/Map/map.txt"), original.lock());
}

// The scripts' side: real LuaJIT, coroutines waiting for the manager's loads.
class AssetManagerLuaTest : public AssetManagerBundleTest {
 protected:
  struct CoroutineHost : engine::Component {};

  void StartLua() {
    object = engine::GameObject::Create("Launch");
    patch = object->AddComponent<PatchManager>();
    assets = object->AddComponent<AssetManager>();
    state.Start();
    engine::RegisterLuaApi(state);
    Launch::RegisterLuaApi(state);
    lua::AttachCoroutines(state, object->AddComponent<CoroutineHost>());
  }
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state, chunk); }
  std::string Text(const std::string& expression) { return fixtures::LuaText(state, expression); }
  bool Until(const std::string& expression) {
    return engine->TickUntil([&] { return Text(expression) == "true"; }, 5.0);
  }

  fixtures::BindingScripts scripts;
  lua::LuaState state;
};

TEST_F(AssetManagerLuaTest, ScriptsLoadTheManifestVariantsAndGroupsOfAssets) {
  StartLua();
  ASSERT_EQ(Run(R"(
    local patch = ZuFramework.PatchManager.Instance
    am = ZuFramework.AssetManager.Instance
    coroutine.start(function()
      coroutine.waitfor(patch:Initialize())
      manifestOk = coroutine.waitfor(am:LoadManifest())
      variants = {"HD"}
      am:SetActiveVariants(variants)
      existing = patch:GetExistsPathIn({"Game/Map", "Game/Nowhere", "Game/Ui/"})
      group = am:LoadAsset({"Game/Ui/shop.txt", "", "Game/Map/nothing.txt", "Art/Variants/SD/Ui/btn.txt"},
                           "TextAsset", function(list) got = list end)
      single = am:LoadAsset("Game/Shop/item.txt", "TextAsset", function(list) item = list[1] end)
      -- An atlas bundle carries a "." without being a variant.
      atlas = am:LoadAsset("Atlas/Main/Icons.spriteatlas", "SpriteAtlas", function(list) atlasDone = true icons = list[1] end)
      prefab = am:LoadPrefab({"Game/Map/map.txt"}, function(list) prefabDone = true prefabAsset = list[1] end)
    end)
  )"),
            "");
  ASSERT_TRUE(Until("got ~= nil and item ~= nil and atlasDone == true and prefabDone == true"));
  EXPECT_EQ(Text("manifestOk"), "true");
  EXPECT_EQ(Text("variants[1]"), "hd");
  EXPECT_EQ(Text("table.concat(existing, ',')"), "Game/Map,Game/Ui/");
  // Three entries for four paths (the empty one is skipped); the failed one is
  // nil in its place and the variant path reads the active variant's bundle.
  EXPECT_EQ(Text("got[1].text"), "shop v1");
  EXPECT_EQ(Text("got[2]"), "nil");
  EXPECT_EQ(Text("got[3].text"), "hd button");
  EXPECT_EQ(Text("got[3].type .. ' ' .. got[3].name"), "TextAsset btn.txt");
  EXPECT_EQ(Text("item.bytes"), "item");
  EXPECT_EQ(Text("icons and icons.text"), "icons atlas");
  EXPECT_EQ(Text("group:GetAsset(0).text .. ',' .. tostring(group:GetAsset(1))"), "shop v1,nil");
  // A text asset is no object template.
  EXPECT_EQ(Text("prefabAsset"), "nil");
  EXPECT_EQ(Text("am.editorAssetLoader:LoadAsset('Game/Ui/shop.txt', 'TextAsset')"), "nil");

  // An unknown type is the script's error; the setters and unload calls are there.
  EXPECT_NE(Run("am:LoadAsset('Game/Ui/shop.txt', 'Sprite', nil)").find("unknown asset type: Sprite"),
            std::string::npos);
  EXPECT_EQ(Run(R"(
    am:SetMaxCacheCount(0) am:SetMaxCacheTime(0) am:SetMaxSimultaneousLoadingCount(6)
    am:SetUnloadUnusedAssetsInterval(120)
    group:Unload() single:Unload() prefab:Unload() atlas:Unload()
    afterUnload = tostring(group:GetAsset(0))
    am:UnloadCachedUnusedAssets() am:TryUnloadUnusedAssets() am:ForceUnloadUnusedAssets()
  )"),
            "");
  EXPECT_EQ(Text("afterUnload"), "nil");
  EXPECT_TRUE(assets->assetRequestDict().empty());
  // Evicted with their bundles, which unload with their objects.
  EXPECT_EQ(Text("got[1].isDestroyed"), "true");
}

}  // namespace
}  // namespace ZuFramework
