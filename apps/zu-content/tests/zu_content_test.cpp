/*
 * Builds a small but complete content source into temporary folders and reads the result back
 * through the same asset package, engine and bundle classes that load content at run time. The
 * fixture writes the source and a separate folder of binding scripts, and each test then calls
 * BuildContent, BuildServeTree or both on it. Bundle files carry content signs in their names, so
 * they are reached through the build record and the signed manifests instead of by fixed paths.
 * The asset package keeps static state, which is reset after each test. The last two tests feed in
 * faulty sources and options and check both the error text and that no output was left behind.
 */
#include "content_builder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

#include "assetpkg/asset_package.h"
#include "assetpkg/content_hash.h"
#include "engine/asset_bundle.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/resources.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"

namespace zucontent {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::WriteFile;

// These values decide the output names the tests look for: the bundles land in "Bundles", the
// manifests become "files-<sign>.txt" and "remotefiles-<sign>.txt", and "manifestbundle" becomes a
// bundle name that a source may not use.
constexpr const char* kSettings =
    "AssetBundleSetting:\n"
    "  assetBundleFolder: Bundles\n"
    "  assetBundleFiles: files.txt\n"
    "  assetBundleRemoteFiles: remotefiles.txt\n"
    "  assetBundleBuildInfo: buildinfo.txt\n"
    "  bundleManifestName: manifestbundle\n"
    "  remoteBundlePrefix: remote_\n";

// The source, binding scripts, output and downloads have separate temporary folders, so a build
// cannot take in its own output and a download cannot alter the built files.
class ZuContentTest : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path s = source_.path();
    WriteFile(s / "lua/ZuMain/zu_main.lua", "function main() end\n");
    WriteFile(s / "lua/Game/Core/GlobalFuncs.lua", "return {}\n");
    // The length is passed because the text begins with a zero byte; without it the string would
    // end up empty. The bytes also include 0xff, so a loader that treated the file as text would
    // be noticed.
    WriteFile(s / "lua/Proto/game.pb.bytes", std::string("\0\x01\xff\x00z", 5));
    WriteFile(s / "resources/active_config.yaml", kSettings);
    WriteFile(s / "resources/GameSettings.json", R"({"_environmentName": "Test"})");
    WriteFile(s / "config/item.json", R"({"id":1})");
    WriteFile(s / "config/level.bytes", std::string("\x00\x01", 2));
    WriteFile(s / "bundles/common/readme.txt", "common text");
    // Two variants of one bundle hold an asset of the same name but of different size and pattern,
    // so loading from the wrong variant fails the byte comparison.
    WriteFile(s / "bundles/art_variants_ui.hd/btn.png", fixtures::PatternBytes(300, 1));
    WriteFile(s / "bundles/art_variants_ui.sd/btn.png", fixtures::PatternBytes(200, 2));
    WriteFile(s / "bundles/art_variants_ui.hd.deps", "common\n");
    WriteFile(s / "bundles/art_variants_ui.sd.deps", "common\n");
    WriteFile(s / "bundles/game_ui/shop.prefab", R"({"name":"Shop"})");
    WriteFile(s / "bundles/game_ui/icons/gem.png", fixtures::PatternBytes(1000, 3));
    // The file holds a comment line and names the dependency without its variant; the manifest
    // test expects it to come out as "art_variants_ui.hd".
    WriteFile(s / "bundles/game_ui.deps", "# the shop's art\nart_variants_ui\n");
    WriteFile(s / "bundles/remote_music/theme.ogg", fixtures::PatternBytes(500, 4));
    WriteFile(s / "assets/UI/Coin.prefab",
              R"({"name": "Coin", "scale": [1, 1, 1], "children": [{"name": "Shine"}]})");
    WriteFile(s / "assets/UI/coin.png", fixtures::PatternBytes(64, 5));
    // Two scripts and one other file: the scripts add to the three under lua/, giving the
    // summary's count of 5, and README.txt must stay out of the package.
    WriteFile(binding_.path() / "zu_base.lua", "-- base\n");
    WriteFile(binding_.path() / "Helpers/vector.lua", "-- vector\n");
    WriteFile(binding_.path() / "README.txt", "not a script");
    options_.source = s;
    options_.out = out_.path() / "content";
    options_.luaScripts = binding_.path();
    // A fixed stamp makes the record's first nine characters known and keeps two builds of the
    // same source comparable.
    options_.timeStamp = "20261226";
  }
  // Folders, versions and manifests set through AssetPackage's static functions would otherwise
  // carry over into the next test.
  void TearDown() override { assetpkg::AssetPackage::ResetForTests(); }

  // Bundle files of the built content, by bundle name, through the build
  // record and the signed patch manifest.
  std::map<std::string, fs::path> BuiltBundles(const fs::path& folder) {
    // The record is read by position: "20261226|" fills offsets 0 to 8, the first sign offsets 9
    // to 24, a separator offset 25, and the second sign offsets 26 to 41. A stamp of another
    // length would shift both signs.
    std::string record = ReadFile(folder / "buildinfo.txt");
    EXPECT_EQ(record.substr(0, 9), "20261226|");
    std::string configSign = record.substr(9, 16);
    std::string remoteSign = record.substr(26, 16);
    std::map<std::string, fs::path> out;
    for (const auto& [manifest, sign] :
         {std::pair{"files", configSign}, std::pair{"remotefiles", remoteSign}}) {
      fs::path file = folder / (std::string(manifest) + "-" + sign + ".txt");
      std::string text = ReadFile(file);
      // A sign is 16 characters of the content hash, from offset 8, so the file's own content
      // confirms its name.
      EXPECT_EQ(assetpkg::ContentHash(text).substr(8, 16), sign);
      auto lines = assetpkg::FileList::Parse(text);
      for (const auto& e : lines.entries()) {
        // The sign goes before the first dot, which keeps a variant at the end:
        // "art_variants_ui.hd" is stored as "art_variants_ui-<sign>.hd", while "game_ui" becomes
        // "game_ui-<sign>".
        std::size_t dot = e.name.find('.');
        std::string stored = dot == std::string::npos
                                 ? e.name + "-" + e.hash.substr(8, 16)
                                 : e.name.substr(0, dot) + "-" + e.hash.substr(8, 16) + e.name.substr(dot);
        EXPECT_EQ(assetpkg::FileContentHash(folder / stored), e.hash) << stored;
        // Entries of both manifests go into one map, so callers can look up a bundle without
        // knowing which of the two lists it.
        out[e.name] = folder / stored;
      }
    }
    return out;
  }

  fixtures::TempFolder source_;
  fixtures::TempFolder binding_;
  fixtures::TempFolder out_;
  fixtures::TempFolder download_;
  ContentOptions options_;
};

TEST_F(ZuContentTest, BuildThenLoadReadsEveryScriptResourceConfigAndBundleAssetBackByteIdentical) {
  ContentSummary summary = BuildContent(options_);
  // Three scripts come from lua/, counting the .pb.bytes file, and two from the binding folder.
  // The bundle count leaves out the generated manifest bundle, which is why the map below has six
  // entries and the summary five.
  EXPECT_EQ(summary.scripts, 5u);
  EXPECT_EQ(summary.bundles, 5u);
  const fs::path out = options_.out;

  // Scripts, through the asset package.
  assetpkg::AssetPackage::SetFolders(out / "AssetPackage", download_.path());
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  for (const auto& path : {"ZuMain/zu_main.lua", "Game/Core/GlobalFuncs.lua", "Proto/game.pb.bytes"}) {
    auto asset = assetpkg::AssetPackage::LoadText(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->bytes(), ReadFile(options_.source / "lua" / path)) << path;
  }
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("zu_base.lua")->text(), "-- base\n");
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("Helpers/vector.lua")->text(), "-- vector\n");
  EXPECT_FALSE(assetpkg::AssetPackage::Contains("README.txt"));

  // Resources, as the engine reads them.
  engine::Engine engine(
      engine::EngineOptions().WithContentPath(out).WithPersistentDataPath(download_.path()));
  // Resources are asked for without their extension: "active_config" finds active_config.yaml.
  EXPECT_EQ(engine::Resources::LoadText("active_config"), std::string(kSettings));
  EXPECT_EQ(engine::Resources::LoadText("GameSettings"), std::string(R"({"_environmentName": "Test"})"));

  // Configuration files, through the built-in list.
  auto list = nlohmann::json::parse(ReadFile(out / "Config/ConfigManifest.txt"));
  EXPECT_EQ(ReadFile(out / "Config" / list["item.bytes"].get<std::string>()), R"({"id":1})");
  EXPECT_EQ(ReadFile(out / "Config" / list["level.bytes"].get<std::string>()), std::string("\x00\x01", 2));
  // Under "config_md5" the built-in list names a second list, meant for the server, which agrees
  // on the configuration files but has no such key for itself.
  auto remote = nlohmann::json::parse(ReadFile(out / "Config" / list["config_md5"].get<std::string>()));
  EXPECT_EQ(remote["item.bytes"], list["item.bytes"]);
  EXPECT_FALSE(remote.contains("config_md5"));

  // Bundles, through the build record and the signed manifests.
  auto bundles = BuiltBundles(out / "Bundles");
  ASSERT_EQ(bundles.size(), 6u);  // five bundles and the manifest bundle
  struct Expect {
    const char* bundle;
    const char* asset;
    engine::AssetType type;
    const char* sourcePath;
  };
  const Expect assets[] = {
      {"common", "readme.txt", engine::AssetType::TextAsset, "bundles/common/readme.txt"},
      {"art_variants_ui.hd", "btn.png", engine::AssetType::Texture2D, "bundles/art_variants_ui.hd/btn.png"},
      {"art_variants_ui.sd", "btn.png", engine::AssetType::Texture2D, "bundles/art_variants_ui.sd/btn.png"},
      {"game_ui", "shop.prefab", engine::AssetType::GameObject, "bundles/game_ui/shop.prefab"},
      {"game_ui", "gem.png", engine::AssetType::Texture2D, "bundles/game_ui/icons/gem.png"},
      {"remote_music", "theme.ogg", engine::AssetType::AudioClip, "bundles/remote_music/theme.ogg"},
  };
  // Assets are requested by file name alone, so gem.png is found although its source lies in the
  // icons subfolder. A bundle that is absent from the map makes at() throw, which fails the test.
  for (const auto& e : assets) {
    auto bundle = engine::AssetBundle::LoadFromFile(bundles.at(e.bundle));
    ASSERT_NE(bundle, nullptr) << e.bundle;
    engine::AssetHandle asset = bundle->LoadAsset(e.asset, e.type);
    ASSERT_TRUE(asset) << e.bundle << "/" << e.asset;
    std::string source = ReadFile(options_.source / e.sourcePath);
    // Templates are parsed and written again by the build, so their bytes may differ from the
    // source. The expected text goes through the same conversion; the other types are compared
    // with the raw source bytes.
    if (e.type == engine::AssetType::GameObject) source = engine::ObjectTemplate::FromJson(source)->ToJson();
    EXPECT_EQ(asset->bytes(), source) << e.asset;
  }

  // The manifest bundle: hashes, transitive dependencies under full variant names, variants.
  auto manifestBundle = engine::AssetBundle::LoadFromFile(bundles.at("manifestbundle"));
  ASSERT_NE(manifestBundle, nullptr);
  auto table = engine::AssetBundleManifest::Parse(
      manifestBundle->LoadAsset("AssetBundleManifest", engine::AssetType::AssetBundleManifest)->text());
  // game_ui names just the variant bundle; "common" is reached through art_variants_ui.hd.deps,
  // which shows that the stored table follows indirect dependencies.
  EXPECT_EQ(table.GetAllDependencies("game_ui"), (std::vector<std::string>{"art_variants_ui.hd", "common"}));
  EXPECT_EQ(table.GetAllDependencies("art_variants_ui.sd"), std::vector<std::string>{"common"});
  EXPECT_TRUE(table.GetAllDependencies("common").empty());
  EXPECT_EQ(table.GetAllAssetBundlesWithVariant(),
            (std::vector<std::string>{"art_variants_ui.hd", "art_variants_ui.sd"}));
  // The hash in the table is that of the finished bundle file, not of the assets that went into
  // it.
  EXPECT_EQ(table.GetAssetBundleHash("game_ui").ToString(), assetpkg::FileContentHash(bundles.at("game_ui")));
}

TEST_F(ZuContentTest, PackageAssetsLoadByPathBesideTheScriptsTemplatesInTheirStoredForm) {
  // The two files under assets/ are counted apart from the scripts and get a manifest of their
  // own, "assets", beside the one for "lua".
  EXPECT_EQ(BuildContent(options_).assets, 2u);
  assetpkg::AssetPackage::SetFolders(options_.out / "AssetPackage", download_.path());
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  ASSERT_NE(assetpkg::AssetPackage::currentManifest("assets"), nullptr);
  EXPECT_EQ(assetpkg::AssetPackage::currentManifest("assets")->entries().size(), 2u);
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("UI/coin.png")->bytes(), fixtures::PatternBytes(64, 5));
  // The stored form adds a format number and drops the scale, since [1, 1, 1] is what an object
  // has anyway.
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("UI/Coin.prefab")->text(),
            R"({"format":1,"name":"Coin","children":[{"name":"Shine"}]})");
  EXPECT_NE(assetpkg::AssetPackage::LoadText("ZuMain/zu_main.lua"), nullptr);

  // A source without assets/ keeps the package to its one manifest.
  fs::remove_all(options_.source / "assets");
  // This builds again into the same output folder, so it also shows that the earlier "assets"
  // manifest does not stay listed. InitializeVersions has to run again to read the new versions
  // file.
  EXPECT_EQ(BuildContent(options_).assets, 0u);
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  EXPECT_EQ(assetpkg::AssetPackage::currentVersions().entries().size(), 1u);
}

TEST_F(ZuContentTest, ServeTreeHoldsThePatchRootThePackageAndTheConfigs) {
  // Both trees are built from one source with one time stamp, so their files can be compared by
  // name and by content.
  BuildContent(options_);
  ContentOptions serve = options_;
  serve.out = out_.path() / "server";
  BuildServeTree(serve);
  // The patch root holds the built-in bundle folder's signed files, without the build record.
  std::set<std::string> builtIn;
  for (const auto& e : fs::directory_iterator(options_.out / "Bundles"))
    builtIn.insert(e.path().filename().string());
  // The build record belongs to the built-in folder, so it is taken out before the two sets of
  // names are compared.
  builtIn.erase("buildinfo.txt");
  std::set<std::string> served;
  for (const auto& e : fs::directory_iterator(serve.out / "Bundles/Android")) {
    served.insert(e.path().filename().string());
    EXPECT_EQ(ReadFile(e.path()), ReadFile(options_.out / "Bundles" / e.path().filename()));
  }
  EXPECT_EQ(served, builtIn);
  // The server path has no leading "/". With one, the path operator would treat it as absolute and
  // drop serve.out.
  EXPECT_EQ(ReadFile(serve.out / kAssetPackageServerPath / "versions.txt"),
            ReadFile(options_.out / "AssetPackage/versions.txt"));
  EXPECT_EQ(ReadFile(serve.out / kAssetPackageServerPath / "files/ZuMain/zu_main.lua"),
            "function main() end\n");
  auto list = nlohmann::json::parse(ReadFile(options_.out / "Config/ConfigManifest.txt"));
  // The server gets the list that "config_md5" names and the files in it. The built-in list and
  // the resources ship with the client's content folder and are checked to be absent.
  EXPECT_TRUE(fs::exists(serve.out / "Config" / list["config_md5"].get<std::string>()));
  EXPECT_TRUE(fs::exists(serve.out / "Config" / list["item.bytes"].get<std::string>()));
  EXPECT_FALSE(fs::exists(serve.out / "Config/ConfigManifest.txt"));
  EXPECT_FALSE(fs::exists(serve.out / "Resources"));
}

TEST_F(ZuContentTest, AServedTreeUpdatesTheBuiltInPackageThroughTheAssetPackage) {
  BuildContent(options_);
  // The script changes between the two builds, so the server differs from the built-in package in
  // exactly this one file.
  WriteFile(options_.source / "lua/ZuMain/zu_main.lua", "function main() print('v2') end\n");
  ContentOptions serve = options_;
  serve.out = out_.path() / "server";
  BuildServeTree(serve);
  fixtures::ContentServer server(serve.out);
  // The download operations finish while the engine ticks, so each wait below goes through
  // TickUntil, which gives up at its limit instead of hanging the test.
  engine::Engine engine(engine::EngineOptions().WithPersistentDataPath(download_.path()));

  assetpkg::AssetPackage::SetFolders(options_.out / "AssetPackage", download_.path() / "AssetPackage");
  assetpkg::AssetPackage::SetDownloadRoot(server.Url(ZuFramework::ZuLaunchSetting::kAssetPackagePath));
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  std::string versions = ReadFile(serve.out / kAssetPackageServerPath / "versions.txt");
  // The update runs in a fixed order: check the versions file against its expected hash, fetch the
  // manifests, compare them with the local files, then download the differences. Each step uses
  // the result of the one before, so each is asserted before going on.
  auto check = assetpkg::AssetPackage::CheckUpdate(assetpkg::AssetPackage::downloadRoot() + "versions.txt",
                                                   assetpkg::ContentHash(versions));
  ASSERT_TRUE(engine.TickUntil([&] { return check->isDone(); }, 10));
  ASSERT_TRUE(check->succeeded()) << check->error();
  auto manifests = check->DownloadAsync();
  ASSERT_TRUE(engine.TickUntil([&] { return manifests->isDone(); }, 10));
  ASSERT_TRUE(manifests->succeeded()) << manifests->error();
  auto size = assetpkg::AssetPackage::GetDownloadSizeWithManifest("lua");
  // Unchanged scripts must not be fetched again: one entry here means the comparison goes by
  // content and not by build.
  ASSERT_EQ(size->changedFiles().size(), 1u);
  EXPECT_EQ(size->changedFiles()[0].name, "ZuMain/zu_main.lua");
  auto files = assetpkg::AssetPackage::DownloadAsync(*size);
  ASSERT_TRUE(engine.TickUntil([&] { return files->isDone(); }, 10));
  ASSERT_TRUE(files->succeeded()) << files->error();
  // The downloaded copy now takes precedence over the built-in one at the same path, without
  // another InitializeVersions.
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("ZuMain/zu_main.lua")->text(),
            "function main() print('v2') end\n");
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("zu_base.lua")->text(), "-- base\n");  // still the built-in copy
  server.Stop();
}

TEST_F(ZuContentTest, RefusesNamesThePartsCannotCarryAndNamesThem) {
  // The file is written into an otherwise valid source, and the message is a part of the error
  // text that must appear.
  struct Case {
    const char* file;
    const char* message;
  };
  // The names clash with how files are stored or found: "-" sets off the sign, a dot sets off the
  // variant, and assets are found by file name, so common/more/readme.txt collides with
  // common/readme.txt. The template cases fail on content instead, because the "x" written to them
  // is not JSON.
  const Case cases[] = {
      {"bundles/ui-main/a.txt", "ui-main"},
      {"bundles/common/more/readme.txt", "two assets are named \"readme.txt\""},
      {"bundles/a.b.c/x.txt", "a.b.c"},
      {"bundles/manifestbundle/x.txt", "manifestbundle"},
      {"bundles/common/broken.prefab", "bundles/common/broken.prefab: not JSON"},
      {"bundles/.hidden/x.txt", "may not begin or end with \".\""},
      {"assets/UI/Bad.prefab", "assets/UI/Bad.prefab: not JSON"},
      {"assets/ZuMain/zu_main.lua", "a script has the same asset path"},
      {"bundles/x./x.txt", "may not begin or end with \".\""},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps the faults apart; otherwise an earlier fault could be
    // reported in place of the one under test.
    fixtures::TempFolder source;
    fs::copy(options_.source, source.path(), fs::copy_options::recursive);
    WriteFile(source.path() / c.file, "x");
    ContentOptions options = options_;
    options.source = source.path();
    try {
      BuildContent(options);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(options.out / "AssetPackage")) << "a refused build wrote output";
  }
  fixtures::TempFolder cyclic;
  fs::copy(options_.source, cyclic.path(), fs::copy_options::recursive);
  // Closes a loop: common needs game_ui, game_ui needs art_variants_ui, and its variants need
  // common.
  WriteFile(cyclic.path() / "bundles/common.deps", "game_ui\n");
  ContentOptions options = options_;
  options.source = cyclic.path();
  EXPECT_THROW(BuildContent(options), ContentError);
}

TEST_F(ZuContentTest, RefusesSourcesThatCannotRunAndOutputThatAnotherBuildWouldTakeIn) {
  fixtures::TempFolder empty;
  fixtures::TempFolder noEntry;
  fs::copy(options_.source, noEntry.path(), fs::copy_options::recursive);
  fs::remove(noEntry.path() / "lua/ZuMain/zu_main.lua");
  // The change is a function so that it can be applied to a new copy of the options for each
  // build, leaving the other cases untouched.
  struct Case {
    const char* name;
    std::function<void(ContentOptions&)> change;
    const char* message;
  };
  // An output inside the source would be taken in as content by a later build. The "lua/.." case
  // spells the source folder itself in a roundabout way, so comparing the path texts as written
  // would not catch it. The time stamp cases guard the "|" that separates the record's parts and
  // the record's single line.
  const Case cases[] = {
      {"empty source", [&](ContentOptions& o) { o.source = empty.path(); }, "is empty"},
      {"no entry script", [&](ContentOptions& o) { o.source = noEntry.path(); },
       "no entry script lua/ZuMain/zu_main.lua"},
      {"missing binding scripts", [&](ContentOptions& o) { o.luaScripts = out_.path() / "no-such-folder"; },
       "does not exist"},
      {"output inside the source", [&](ContentOptions& o) { o.out = o.source / "build"; },
       "lies inside the source folder"},
      {"output is the source", [&](ContentOptions& o) { o.out = o.source / "lua" / ".."; },
       "lies inside the source folder"},
      {"separator in the time stamp", [](ContentOptions& o) { o.timeStamp = "2026|x"; },
       "may not hold \"|\""},
      {"line break in the time stamp", [](ContentOptions& o) { o.timeStamp = "2026\nx"; }, "may not hold"},
  };
  for (const auto& c : cases) {
    // Both entry points have the same signature and must refuse the same input with the same text.
    for (auto build : {&BuildContent, &BuildServeTree}) {
      ContentOptions options = options_;
      c.change(options);
      try {
        build(options);
        ADD_FAILURE() << c.name << " was accepted";
      } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
      }
      // The check runs after each refusal, so a build that validates its options only after it has
      // begun writing would fail here.
      EXPECT_FALSE(fs::exists(options.out / "Config")) << c.name << ": a refused build wrote output";
    }
  }
}

}  // namespace
}  // namespace zucontent
