#include "assetpkg/asset_package.h"

#include <gtest/gtest.h>

#include <map>

#include "assetpkg/content_hash.h"
#include "assetpkg/package_components.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "package_writer.h"

namespace assetpkg {
namespace {

namespace fs = std::filesystem;
using fixtures::ContentServer;
using fixtures::Fault;
std::vector<std::string> Names(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

class AssetPackageTest : public testing::Test {
 protected:
  void SetUp() override {
    AssetPackage::ResetForTests();
    AssetPackage::SetFolders(builtIn_.path(), download_.path());
    AssetPackage::SetDownloadRoot(server_.Url("/pkg"));
    builtInFiles_ = {{"ZuMain/zu_main.lua", "print('v1')"}, {"Game/a.lua", "return 1"}};
    WritePackage(builtIn_.path(),
                 {{"lua", builtInFiles_}, {"data", {{"Data/t.pb.bytes", std::string("\0\1\2", 3)}}}});
    ASSERT_TRUE(AssetPackage::InitializeVersions()->succeeded());
  }
  void TearDown() override {
    server_.Stop();
    AssetPackage::ResetForTests();
  }

  // Serves an updated package: zu_main changed, Game/b.lua added, big file added.
  std::string ServeUpdate() {
    remoteFiles_ = builtInFiles_;
    remoteFiles_["ZuMain/zu_main.lua"] = "print('v2')";
    remoteFiles_["Game/b.lua"] = "return 2";
    remoteFiles_["Game/big.bytes"] = fixtures::PatternBytes(200000, 3);
    return WritePackage(server_.root() / "pkg",
                        {{"lua", remoteFiles_}, {"data", {{"Data/t.pb.bytes", std::string("\0\1\2", 3)}}}});
  }

  bool Wait(const std::shared_ptr<Operation>& op, double cap = 10) {
    return engine_.TickUntil([&] { return op->isDone(); }, cap);
  }

  // Runs the check and the download of its manifests.
  void ApplyUpdate() {
    std::string versions = ServeUpdate();
    auto check = AssetPackage::CheckUpdate(server_.Url("/pkg/versions.txt"), ContentHash(versions));
    ASSERT_TRUE(Wait(check));
    ASSERT_TRUE(check->succeeded()) << check->error();
    auto download = check->DownloadAsync();
    ASSERT_TRUE(Wait(download));
    ASSERT_TRUE(download->succeeded()) << download->error();
  }

  fixtures::TempFolder persistent_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persistent_.path())};
  fixtures::TempFolder builtIn_;
  fixtures::TempFolder download_;
  fixtures::TempFolder serverRoot_;
  ContentServer server_{serverRoot_.path()};
  Files builtInFiles_;
  Files remoteFiles_;
};

TEST_F(AssetPackageTest, BuiltInVersionsAreCurrentAndLoadByPath) {
  EXPECT_TRUE(AssetPackage::Contains("ZuMain/zu_main.lua"));
  EXPECT_FALSE(AssetPackage::Contains("ZuMain/zu_main"));
  auto asset = AssetPackage::LoadText("Data/t.pb.bytes");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->bytes(), std::string("\0\1\2", 3));
  auto none = AssetPackage::GetDownloadSizeWithManifests({"lua", "data"});
  ASSERT_TRUE(none->succeeded());
  EXPECT_TRUE(none->changedFiles().empty());
  EXPECT_EQ(none->totalSize(), 0u);
}

TEST_F(AssetPackageTest, UpdateCheckAcceptsTheExpectedHashAndRefusesAnother) {
  std::string versions = ServeUpdate();
  auto wrong = AssetPackage::CheckUpdate(server_.Url("/pkg/versions.txt"), ContentHash("something else"));
  ASSERT_TRUE(Wait(wrong));
  EXPECT_EQ(wrong->status(), OperationStatus::Failed);
  EXPECT_NE(wrong->error().find("expected"), std::string::npos);
  auto refused = wrong->DownloadAsync();
  ASSERT_TRUE(Wait(refused));
  EXPECT_EQ(refused->status(), OperationStatus::Failed);

  auto right = AssetPackage::CheckUpdate(server_.Url("/pkg/versions.txt"), ContentHash(versions));
  ASSERT_TRUE(Wait(right));
  ASSERT_EQ(right->status(), OperationStatus::Success) << right->error();
  EXPECT_EQ(Names(right->changedManifests()), std::vector<std::string>{"lua"});  // "data" is unchanged
  auto download = right->DownloadAsync();
  ASSERT_TRUE(Wait(download));
  ASSERT_TRUE(download->succeeded()) << download->error();
  EXPECT_TRUE(AssetPackage::Contains("Game/b.lua"));
  EXPECT_TRUE(fs::exists(download_.path() / kVersionListName));
}

TEST_F(AssetPackageTest, VersionListNamingAPathOutsideTheFolderIsRefused) {
  std::string versions = "../zu-assetpkg-escape|" + ContentHash("x") + "|1\n";
  fixtures::WriteFile(server_.root() / "pkg/versions.txt", versions);
  auto check = AssetPackage::CheckUpdate(server_.Url("/pkg/versions.txt"), ContentHash(versions));
  ASSERT_TRUE(Wait(check));
  EXPECT_EQ(check->status(), OperationStatus::Failed);
  EXPECT_NE(check->error().find("leaves its folder"), std::string::npos);
  EXPECT_FALSE(fs::exists(download_.path().parent_path() / "zu-assetpkg-escape"));
  // Items naming such a place are refused before anything is fetched.
  auto direct =
      AssetPackage::DownloadItems({DownloadItem{"../zu-assetpkg-escape", {"x", ContentHash("x"), 1}}});
  ASSERT_TRUE(Wait(direct));
  EXPECT_EQ(direct->status(), OperationStatus::Failed);
  EXPECT_EQ(server_.TotalHits(), 1);  // the version list only
}

TEST_F(AssetPackageTest, SizeQueriesReportExactlyTheChangedFilesInBothModes) {
  ApplyUpdate();
  const std::vector<std::string> changed = {"Game/b.lua", "Game/big.bytes", "ZuMain/zu_main.lua"};
  for (VerifyMode mode : {VerifyMode::Hash, VerifyMode::Size}) {
    AssetPackage::SetVerifyMode(mode);
    auto size = AssetPackage::GetDownloadSizeWithManifest("lua");
    ASSERT_TRUE(size->succeeded());
    EXPECT_EQ(Names(size->changedFiles()), changed);
    EXPECT_EQ(size->totalSize(), 8u + 200000u + 11u);
    auto dir = AssetPackage::GetDownloadSizeWithDirectory("Game");
    EXPECT_EQ(Names(dir->changedFiles()), (std::vector<std::string>{"Game/b.lua", "Game/big.bytes"}));
    EXPECT_TRUE(AssetPackage::GetDownloadSizeWithManifest("data")->changedFiles().empty());
    auto several = AssetPackage::GetDownloadSizeWithManifests({"data", "lua", "lua"});
    ASSERT_TRUE(several->succeeded());
    EXPECT_EQ(Names(several->changedFiles()), changed);  // each asset once
    EXPECT_EQ(several->totalSize(), size->totalSize());
  }
  EXPECT_EQ(AssetPackage::GetDownloadSizeWithManifests({"lua", "nope"})->status(), OperationStatus::Failed);
  // A downloaded copy of the same size but other bytes counts as changed only when hashes are compared.
  fixtures::WriteFile(download_.path() / "files/Game/b.lua", "return 3");
  AssetPackage::SetVerifyMode(VerifyMode::Size);
  EXPECT_EQ(Names(AssetPackage::GetDownloadSizeWithDirectory("Game")->changedFiles()),
            std::vector<std::string>{"Game/big.bytes"});
  AssetPackage::SetVerifyMode(VerifyMode::Hash);
  EXPECT_EQ(Names(AssetPackage::GetDownloadSizeWithDirectory("Game")->changedFiles()),
            (std::vector<std::string>{"Game/b.lua", "Game/big.bytes"}));
  EXPECT_EQ(AssetPackage::GetDownloadSizeWithManifest("nope")->status(), OperationStatus::Failed);
}

TEST_F(AssetPackageTest, DownloadReportsRisingProgressAndCompletes) {
  ApplyUpdate();
  auto size = AssetPackage::GetDownloadSizeWithManifest("lua");
  server_.SetFault("/pkg/files/Game/big.bytes", Fault::GateAfter(50000));
  auto download = AssetPackage::DownloadAsync(*size);
  std::vector<std::uint64_t> reports;
  int completions = 0;
  download->progressChanged().Add([&](std::uint64_t done, std::uint64_t total, double) {
    reports.push_back(done);
    EXPECT_EQ(total, size->totalSize());
  });
  download->completed().Add([&](DownloadOperation& op) {
    ++completions;
    EXPECT_TRUE(op.succeeded());
  });
  engine_.RunFrames(1);  // the download starts at the next frame
  ASSERT_TRUE(server_.WaitUntilHeld("/pkg/files/Game/big.bytes"));
  ASSERT_TRUE(engine_.TickUntil([&] { return !reports.empty() && reports.back() >= 50000; }, 5));
  server_.OpenGate("/pkg/files/Game/big.bytes");
  ASSERT_TRUE(Wait(download));
  ASSERT_TRUE(download->succeeded()) << download->error();
  EXPECT_EQ(completions, 1);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), size->totalSize());
  EXPECT_EQ(AssetPackage::downloadedBytes(), size->totalSize());
  EXPECT_EQ(AssetPackage::LoadText("ZuMain/zu_main.lua")->text(), "print('v2')");
  EXPECT_EQ(AssetPackage::LoadText("Game/big.bytes")->bytes(), remoteFiles_["Game/big.bytes"]);
}

TEST_F(AssetPackageTest, DownloadWithNothingToFetchStillCompletesAfterTheCallerSubscribed) {
  auto size = AssetPackage::GetDownloadSizeWithManifest("lua");
  ASSERT_TRUE(size->changedFiles().empty());
  auto download = AssetPackage::DownloadAsync(*size);
  int completions = 0;
  download->completed().Add([&](DownloadOperation& op) { completions += op.succeeded() ? 1 : 100; });
  EXPECT_FALSE(download->isDone());
  ASSERT_TRUE(Wait(download));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(server_.TotalHits(), 0);
}

TEST_F(AssetPackageTest, CorruptedFileFailsTheDownloadAndIsNotKept) {
  ApplyUpdate();
  struct Case {
    VerifyMode mode;
    const char* served;  // what the server holds for Game/b.lua ("return 2" is listed)
  };
  const Case cases[] = {
      {VerifyMode::Hash, "return 9"},   // same size, other bytes
      {VerifyMode::Size, "return 22"},  // another size
      {VerifyMode::Hash, "return"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.served);
    AssetPackage::SetVerifyMode(c.mode);
    auto size = AssetPackage::GetDownloadSizeWithDirectory("Game");
    fixtures::WriteFile(server_.root() / "pkg/files/Game/b.lua", c.served);
    bool completed = false;
    auto download = AssetPackage::DownloadAsync(*size);
    download->completed().Add([&](DownloadOperation& op) { completed = !op.succeeded(); });
    ASSERT_TRUE(Wait(download));
    EXPECT_EQ(download->status(), OperationStatus::Failed);
    EXPECT_TRUE(completed);
    EXPECT_NE(download->error().find("Game/b.lua"), std::string::npos);
    EXPECT_FALSE(fs::exists(download_.path() / "files/Game/b.lua"));
    EXPECT_FALSE(fs::exists(download_.path() / "files/Game/b.lua.part"));
    EXPECT_EQ(AssetPackage::LoadText("Game/b.lua"), nullptr);
  }
}

TEST_F(AssetPackageTest, CorruptedManifestFailsTheUpdateEvenWhenOnlySizesAreCompared) {
  AssetPackage::SetVerifyMode(VerifyMode::Size);
  std::string versions = ServeUpdate();
  std::string manifest = fixtures::ReadFile(server_.root() / "pkg/manifests/lua");
  char& digit = manifest[manifest.find('|') + 1];  // the first entry's hash
  digit = digit == '0' ? '1' : '0';
  fixtures::WriteFile(server_.root() / "pkg/manifests/lua", manifest);  // same size, other bytes
  auto check = AssetPackage::CheckUpdate(server_.Url("/pkg/versions.txt"), ContentHash(versions));
  ASSERT_TRUE(Wait(check));
  ASSERT_TRUE(check->succeeded()) << check->error();
  auto download = check->DownloadAsync();
  ASSERT_TRUE(Wait(download));
  EXPECT_EQ(download->status(), OperationStatus::Failed);
  EXPECT_NE(download->error().find("manifests/lua"), std::string::npos) << download->error();
  EXPECT_FALSE(fs::exists(download_.path() / "manifests/lua"));
  EXPECT_FALSE(fs::exists(download_.path() / kVersionListName));
  EXPECT_FALSE(AssetPackage::Contains("Game/b.lua"));  // still the built-in versions
}

TEST_F(AssetPackageTest, StalledTransferFails) {
  ApplyUpdate();
  AssetPackage::SetStallTimeout(0.3);
  server_.SetFault("/pkg/files/Game/big.bytes", Fault::StallAfter(1000));
  auto download = AssetPackage::DownloadAsync(*AssetPackage::GetDownloadSizeWithDirectory("Game"));
  ASSERT_TRUE(Wait(download, 5));
  EXPECT_EQ(download->status(), OperationStatus::Failed);
  EXPECT_NE(download->error().find("no data"), std::string::npos);
  EXPECT_FALSE(fs::exists(download_.path() / "files/Game/big.bytes"));
}

TEST_F(AssetPackageTest, InterruptedDownloadLeavesNoFinalFileAndASecondRunFetchesOnlyWhatIsMissing) {
  ApplyUpdate();
  server_.SetFault("/pkg/files/Game/big.bytes", Fault::ResetAfter(40000));
  auto first = AssetPackage::DownloadAsync(*AssetPackage::GetDownloadSizeWithManifest("lua"));
  ASSERT_TRUE(Wait(first));
  EXPECT_EQ(first->status(), OperationStatus::Failed);
  EXPECT_FALSE(fs::exists(download_.path() / "files/Game/big.bytes"));

  server_.ClearFaults();
  auto size = AssetPackage::GetDownloadSizeWithManifest("lua");
  // What the first run stored is not asked for again.
  EXPECT_EQ(size->items().size(), 3u - first->storedFiles().size());
  for (const auto& stored : first->storedFiles()) {
    for (const auto& item : size->items()) EXPECT_NE(item.relativePath, stored);
  }
  std::map<std::string, int> hitsBefore;
  for (const auto& path : {"files/Game/big.bytes", "files/Game/b.lua", "files/ZuMain/zu_main.lua"}) {
    hitsBefore[path] = server_.Hits(std::string("/pkg/") + path);
  }
  auto second = AssetPackage::DownloadAsync(*size);
  ASSERT_TRUE(Wait(second));
  ASSERT_TRUE(second->succeeded()) << second->error();
  for (const auto& [path, before] : hitsBefore) {
    bool asked = std::any_of(size->items().begin(), size->items().end(),
                             [&](const DownloadItem& item) { return item.relativePath == path; });
    EXPECT_EQ(server_.Hits("/pkg/" + path), before + (asked ? 1 : 0)) << path;
  }
  EXPECT_TRUE(AssetPackage::GetDownloadSizeWithManifest("lua")->changedFiles().empty());
}

TEST_F(AssetPackageTest, ClearingKeepsTheKeepList) {
  ApplyUpdate();
  auto download = AssetPackage::DownloadAsync(*AssetPackage::GetDownloadSizeWithManifest("lua"));
  ASSERT_TRUE(Wait(download));
  ASSERT_TRUE(download->succeeded());
  auto clear = AssetPackage::ClearDownloadedFiles({"Game/b.lua"});
  ASSERT_TRUE(clear->succeeded());
  EXPECT_TRUE(fs::exists(download_.path() / "files/Game/b.lua"));
  EXPECT_FALSE(fs::exists(download_.path() / "files/Game/big.bytes"));
  EXPECT_FALSE(fs::exists(download_.path() / kVersionListName));
  // Back on the built-in versions.
  EXPECT_FALSE(AssetPackage::Contains("Game/b.lua"));
  EXPECT_EQ(AssetPackage::LoadText("ZuMain/zu_main.lua")->text(), "print('v1')");
}

TEST_F(AssetPackageTest, SynchronousLoadOfAnAssetNotOnTheDeviceReadsAsNone) {
  ApplyUpdate();
  AssetPackage::SetDownloadOnLoad(true);
  EXPECT_TRUE(AssetPackage::Contains("Game/b.lua"));
  EXPECT_EQ(AssetPackage::LoadText("Game/b.lua"), nullptr);
  EXPECT_EQ(AssetPackage::LoadText("Game/a.lua")->text(), "return 1");  // unchanged: the built-in copy

  auto async = AssetPackage::LoadTextAsync("Game/b.lua");  // download-on-load fetches it
  ASSERT_TRUE(Wait(async));
  ASSERT_TRUE(async->succeeded()) << async->error();
  EXPECT_EQ(async->asset()->text(), "return 2");
  async->Release();
  EXPECT_EQ(async->asset(), nullptr);

  // Without download-on-load a failed load says why there is no copy.
  AssetPackage::SetDownloadOnLoad(false);
  auto without = AssetPackage::LoadTextAsync("ZuMain/zu_main.lua");
  ASSERT_TRUE(Wait(without));
  EXPECT_EQ(without->status(), OperationStatus::Failed);
  EXPECT_NE(without->error().find("the built-in copy is of another version"), std::string::npos)
      << without->error();
  fs::remove(builtIn_.path() / "files/Game/a.lua");
  auto missing = AssetPackage::LoadTextAsync("Game/a.lua");
  ASSERT_TRUE(Wait(missing));
  EXPECT_NE(missing->error().find((builtIn_.path() / "files/Game/a.lua").string() + " is missing"),
            std::string::npos)
      << missing->error();
}

TEST_F(AssetPackageTest, ContainsGoesThroughThePathHook) {
  std::vector<std::string> seen;
  AssetPackage::AddManifestPathHook([&](const std::string& path) -> std::optional<std::string> {
    seen.push_back(path);
    return std::nullopt;
  });
  AssetPackage::AddManifestPathHook([](const std::string& path) -> std::optional<std::string> {
    if (path.starts_with("ZuMain/")) return "Main/" + path.substr(7, path.rfind('.') - 7);
    return std::string();
  });
  ASSERT_TRUE(AssetPackage::InitializeVersions()->succeeded());
  EXPECT_EQ(seen.size(), 3u);  // the earlier hook of the chain is still called
  EXPECT_FALSE(AssetPackage::Contains("Main/zu_main"));
  EXPECT_EQ(AssetPackage::GetActualPath("Main/zu_main"), "ZuMain/zu_main.lua");
  EXPECT_TRUE(AssetPackage::Contains(AssetPackage::GetActualPath("Main/zu_main")));
  EXPECT_EQ(AssetPackage::GetActualPath("Game/a.lua"), "Game/a.lua");
  EXPECT_EQ(AssetPackage::LoadText("Main/zu_main")->text(), "print('v1')");
}

TEST_F(AssetPackageTest, ComponentsForwardTheDownloadRoot) {
  auto* go = engine::GameObject::Create("AssetPackage");
  go->AddComponent<AssetUpdater>();
  auto* downloader = go->AddComponent<AssetDownloader>();
  downloader->SetDownloadRoot("https://example.invalid/cdn");
  EXPECT_EQ(AssetPackage::downloadRoot(), "https://example.invalid/cdn/");
}

}  // namespace
}  // namespace assetpkg
