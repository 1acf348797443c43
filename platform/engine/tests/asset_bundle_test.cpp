#include "engine/asset_bundle.h"

#include <gtest/gtest.h>

#include "engine/download_cache.h"
#include "engine/engine.h"
#include "engine/web_request.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wait.h"

namespace engine {
namespace {

std::string SampleBundle() {
  AssetBundleWriter writer;
  writer.Add("readme.txt", AssetType::TextAsset, "hello");
  writer.Add("gem.png", AssetType::Texture2D, std::string("\x89PNG\0\1", 6));
  writer.Add("shop.prefab", AssetType::GameObject, R"({"name":"Shop"})");
  return writer.Build();
}

bool WaitDone(const WebRequest& request) {
  return fixtures::WaitFor([&] { return request.isDone(); });
}

TEST(AssetBundleTest, LoadsFromMemoryByNameAndType) {
  std::string error;
  auto bundle = AssetBundle::LoadFromMemory(SampleBundle(), "ui", &error);
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->name(), "ui");
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"readme.txt", "gem.png", "shop.prefab"}));
  AssetHandle gem = bundle->LoadAsset("gem.png", AssetType::Texture2D);
  ASSERT_TRUE(gem);
  EXPECT_EQ(gem->bytes(), std::string("\x89PNG\0\1", 6));
  EXPECT_FALSE(bundle->LoadAsset("gem.png", AssetType::TextAsset));  // wrong type
  EXPECT_FALSE(bundle->LoadAsset("Gem.png", AssetType::Texture2D));
  EXPECT_EQ(bundle->LoadAsset("readme.txt", AssetType::TextAsset)->text(), "hello");
}

TEST(AssetBundleTest, LoadedCountFollowsLoadsUnloadsAndDestruction) {
  const std::int64_t before = AssetBundle::LoadedCount();
  auto first = AssetBundle::LoadFromMemory(SampleBundle(), "a");
  auto second = AssetBundle::LoadFromMemory(SampleBundle(), "b");
  EXPECT_EQ(AssetBundle::LoadFromMemory("not a bundle", "c"), nullptr);
  EXPECT_EQ(AssetBundle::LoadedCount(), before + 2);
  first->Unload(false);
  first->Unload(true);  // once only
  EXPECT_EQ(AssetBundle::LoadedCount(), before + 1);
  second.reset();
  first.reset();
  EXPECT_EQ(AssetBundle::LoadedCount(), before);
  const std::int64_t calls = UnloadUnusedAssetsCount();
  UnloadUnusedAssets();
  EXPECT_EQ(UnloadUnusedAssetsCount(), calls + 1);
}

TEST(AssetBundleTest, RefusesBrokenFilesAndDuplicateNames) {
  std::string good = SampleBundle();
  std::string error;
  EXPECT_EQ(AssetBundle::LoadFromMemory("nope", "x", &error), nullptr);
  EXPECT_NE(error.find("not a bundle"), std::string::npos);
  EXPECT_EQ(AssetBundle::LoadFromMemory(good.substr(0, good.size() - 3), "x", &error), nullptr);
  EXPECT_NE(error.find("outside the file"), std::string::npos);
  EXPECT_EQ(AssetBundle::LoadFromMemory(good.substr(0, 20), "x", &error), nullptr);

  AssetBundleWriter writer;
  writer.Add("a.txt", AssetType::TextAsset, "1");
  EXPECT_THROW(writer.Add("a.txt", AssetType::Texture2D, "2"), std::invalid_argument);
  // A file that names one asset twice (written by hand) is refused too.
  std::string twice = writer.Build();
  std::string entry = twice.substr(12, 2 + 5 + 1 + 16);
  std::string forged =
      twice.substr(0, 8) + std::string("\2\0\0\0", 4) + entry + entry + twice.substr(12 + entry.size());
  EXPECT_EQ(AssetBundle::LoadFromMemory(forged, "x", &error), nullptr);
  EXPECT_NE(error.find("two assets"), std::string::npos);
}

TEST(AssetBundleTest, ManifestKeepsTransitiveDependenciesVariantsAndHashes) {
  AssetBundleManifest manifest;
  manifest.Add("game_ui", {"00112233445566778899aabbccddeeff", {"art_variants_ui.hd", "common"}});
  manifest.Add("art_variants_ui.hd", {"ffeeddccbbaa99887766554433221100", {"common"}});
  manifest.Add("art_variants_ui.sd", {"0123456789abcdef0123456789abcdef", {"common"}});
  manifest.Add("common", {"11111111111111111111111111111111", {}});
  AssetBundleWriter writer;
  writer.Add("AssetBundleManifest", AssetType::AssetBundleManifest, manifest.ToJson());
  auto bundle = AssetBundle::LoadFromMemory(writer.Build(), "bundlemanifest");
  ASSERT_NE(bundle, nullptr);
  AssetHandle asset = bundle->LoadAsset("AssetBundleManifest", AssetType::AssetBundleManifest);
  ASSERT_TRUE(asset);
  AssetBundleManifest read = AssetBundleManifest::Parse(asset->text());
  EXPECT_EQ(read.GetAllAssetBundles(), manifest.GetAllAssetBundles());
  EXPECT_EQ(read.GetAllDependencies("game_ui"), (std::vector<std::string>{"art_variants_ui.hd", "common"}));
  EXPECT_EQ(read.GetAllAssetBundlesWithVariant(),
            (std::vector<std::string>{"art_variants_ui.hd", "art_variants_ui.sd"}));
  EXPECT_EQ(read.GetAssetBundleHash("common").ToString(), "11111111111111111111111111111111");
  EXPECT_FALSE(read.GetAssetBundleHash("missing").isValid());
  EXPECT_THROW(AssetBundleManifest::Parse("{}"), std::runtime_error);

  // An explicit variant list leaves out other "."-names (an atlas bundle) and
  // is read back; a table without one takes every "."-name.
  manifest.Add("atlas_main_icons.spriteatlas", {"22222222222222222222222222222222", {}});
  EXPECT_EQ(manifest.GetAllAssetBundlesWithVariant().size(), 3u);
  manifest.SetVariants({"art_variants_ui.hd", "art_variants_ui.sd"});
  read = AssetBundleManifest::Parse(manifest.ToJson());
  EXPECT_EQ(read.GetAllAssetBundlesWithVariant(),
            (std::vector<std::string>{"art_variants_ui.hd", "art_variants_ui.sd"}));
  read = AssetBundleManifest::Parse(R"({"bundles": [{"name": "a.b", "hash": "", "dependencies": []}]})");
  EXPECT_EQ(read.GetAllAssetBundlesWithVariant(), (std::vector<std::string>{"a.b"}));
}

TEST(AssetBundleTest, UnloadWithObjectsDestroysThemWithoutKeepsThem) {
  auto keep = AssetBundle::LoadFromMemory(SampleBundle(), "a");
  AssetHandle kept = keep->LoadAsset("readme.txt", AssetType::TextAsset);
  keep->Unload(false);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text(), "hello");
  EXPECT_FALSE(keep->LoadAsset("readme.txt", AssetType::TextAsset));
  EXPECT_TRUE(keep->isUnloaded());

  auto drop = AssetBundle::LoadFromMemory(SampleBundle(), "b");
  AssetHandle dropped = drop->LoadAsset("readme.txt", AssetType::TextAsset);
  drop->Unload(true);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(dropped.Get(), nullptr);
}

TEST(AssetBundleTest, AsynchronousLoadEndsAtTheNextFrame) {
  Engine engine;
  auto bundle = AssetBundle::LoadFromMemory(SampleBundle(), "ui");
  auto request = bundle->LoadAssetAsync("shop.prefab", AssetType::GameObject);
  auto missing = bundle->LoadAssetAsync("nothing", AssetType::GameObject);
  EXPECT_FALSE(request->isDone());
  engine.RunFrames(1);  // done when the next frame begins
  ASSERT_TRUE(request->isDone());
  ASSERT_TRUE(request->asset());
  EXPECT_EQ(request->asset()->text(), R"({"name":"Shop"})");
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->asset());
}

class AssetBundleWebTest : public testing::Test {
 protected:
  void SetUp() override {
    DownloadCache::Shared().SetFolders({cache_.path()});
    fixtures::WriteFile(serverRoot_.path() / "b/ui-0011223344556677", SampleBundle());
    fixtures::WriteFile(file_.path() / "ui-0011223344556677", SampleBundle());
  }
  void TearDown() override {
    server_.Stop();
    DownloadCache::ResetShared();
  }
  std::shared_ptr<AssetBundle> Fetch(const Hash128& hash) {
    auto request = WebRequest::GetAssetBundle(server_.Url(kPath), hash, 0);
    request.Send();
    EXPECT_TRUE(WaitDone(request));
    return AssetBundle::LoadFromWebRequest(request);
  }
  static constexpr const char* kPath = "/b/ui-0011223344556677";
  fixtures::TempFolder cache_;
  fixtures::TempFolder serverRoot_;
  fixtures::TempFolder file_;
  fixtures::ContentServer server_{serverRoot_.path()};
};

TEST_F(AssetBundleWebTest, CacheHitByHashMakesNoRequestAndAnotherHashMisses) {
  const Hash128 a = Hash128::Parse("0123456789abcdef0123456789abcdef");
  const Hash128 b = Hash128::Parse("fedcba9876543210fedcba9876543210");
  ASSERT_NE(Fetch(a), nullptr);
  EXPECT_EQ(server_.Hits(kPath), 1);
  auto hit = Fetch(a);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(server_.Hits(kPath), 1);
  EXPECT_EQ(hit->name(), "ui-0011223344556677");
  EXPECT_TRUE(hit->Contains("gem.png"));
  ASSERT_NE(Fetch(b), nullptr);  // another version: a miss
  EXPECT_EQ(server_.Hits(kPath), 2);
  ASSERT_NE(Fetch(Hash128()), nullptr);  // no version: always fetched
  EXPECT_EQ(server_.Hits(kPath), 3);
}

TEST_F(AssetBundleWebTest, LoadsFromFileAndFromAPlainRequestAndReportsFailures) {
  auto fromFile = AssetBundle::LoadFromFile(file_.path() / "ui-0011223344556677");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_TRUE(fromFile->Contains("readme.txt"));
  std::string error;
  EXPECT_EQ(AssetBundle::LoadFromFile(file_.path() / "missing", &error), nullptr);
  EXPECT_FALSE(error.empty());

  auto plain = WebRequest::GetAssetBundle(server_.Url(kPath));
  plain.Send();
  ASSERT_TRUE(WaitDone(plain));
  EXPECT_NE(AssetBundle::LoadFromWebRequest(plain), nullptr);
  auto gone = WebRequest::GetAssetBundle(server_.Url("/b/none"));
  gone.Send();
  ASSERT_TRUE(WaitDone(gone));
  EXPECT_EQ(AssetBundle::LoadFromWebRequest(gone, &error), nullptr);
  EXPECT_NE(error.find("404"), std::string::npos);
}

}  // namespace
}  // namespace engine
