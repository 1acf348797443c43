// The content update in the built client: zu-content makes the built-in
// content and two server versions, the loopback content server serves them,
// and zu-client runs the scripts' patch road, restarts the game and loads the
// new bundle bytes; later runs on the same data folder start on the patched
// content. Also: the client killed at seeded moments of a patch always starts
// consistent and then completes the patch.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "assetpkg/content_hash.h"
#include "fixtures/child_process.h"
#include "fixtures/client_source.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "launch/asset_bundle_file_manifest.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ChildOptions;
using fixtures::ChildProcess;
using fixtures::WriteFile;
using ZuFramework::AssetBundleFileInfo;
using ZuFramework::AssetBundleFileManifest;

// The same script in every version: it shows the bundle text, then patches
// to the sign in "target.txt" from the root in "root.txt" and restarts.
constexpr const char* kMainScript = R"(
local function say(text) ZuFramework.ZuLoggerInterface.Log(2, "[probe] " .. text) end
local function read(name)
  local f = io.open(name, "r")
  if not f then return "" end
  local text = f:read("*a")
  f:close()
  return (text:gsub("%s+$", ""))
end
function DestroyGame() say("destroy") end
function OnApplicationQuit() end
local function update(patch)
  if not patch:InitializePatch(read("target.txt"), false) then
    say("up to date")
    Engine.Application.Quit()
    return
  end
  patch:SetRootURL(read("root.txt"))
  patch:LoadPatchManifest(function(ok, bytes)
    say("manifest " .. tostring(ok) .. " " .. tostring(bytes))
    if not ok then Engine.Application.Quit() return end
    patch:UpdatePatch(function(done)
      say("patched " .. tostring(done))
      if done then RestartGame() else Engine.Application.Quit() end
    end, nil)
  end)
end
function main()
  local patch = ZuFramework.PatchManager.Instance
  local am = ZuFramework.AssetManager.Instance
  coroutine.start(function()
    coroutine.waitfor(patch:Initialize())
    coroutine.waitfor(am:LoadManifest())
    am:LoadAsset("Game/Data/note.txt", "TextAsset", function(list)
      say("text " .. (list[1] and list[1].text or "none"))
      update(patch)
    end)
  end)
end
)";

const std::string kSettings = fixtures::ClientSettings(R"(  assetBundleFiles: files.txt
  assetBundleRemoteFiles: remote_files.txt
  assetBundleBuildInfo: build_info.txt
  bundleManifestName: bundlemanifest
  remoteBundlePrefix: remote_
  luaBundlePrefix: lua_
)");

class PatchUpdateE2eTest : public testing::Test {
 protected:
  // A content source whose data bundle says `note`; `extra` more bundles of
  // 64 KiB that change with the note too.
  fs::path Source(const std::string& name, const std::string& note, int extra = 0) {
    const fs::path source = work.path() / name;
    fixtures::WriteClientSource(source, kMainScript, kSettings, {.appId = "patch"});
    WriteFile(source / "bundles/game_data/note.txt", note);
    WriteFile(source / "bundles/game_same/same.txt", "unchanged");
    for (int i = 0; i < extra; ++i) {
      WriteFile(source / ("bundles/game_big" + std::to_string(i) + "/blob.txt"),
                note + fixtures::PatternBytes(64 * 1024, static_cast<unsigned>(i)));
    }
    return source;
  }

  void Build(const std::string& command, const fs::path& source, const std::string& out,
             const std::string& stamp) {
    auto [status, text] =
        ChildProcess::Run(ZU_CONTENT_TOOL, {command, source.string(), out, "--timestamp", stamp}, here());
    ASSERT_EQ(status, 0) << text;
  }

  // A server version: its tree under served/, its patch sign in target.txt.
  void Serve(const fs::path& source, const std::string& stamp) {
    fs::remove_all(work.path() / "served");
    Build("serve-tree", source, "served", stamp);
    const fs::path root = work.path() / "served/AssetBundles/Android";
    // The tree holds one patch manifest, "files-<sign>.txt".
    std::string sign;
    for (const auto& entry : fs::directory_iterator(root)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("files-") && name.ends_with(".txt")) sign = name.substr(6, name.size() - 10);
    }
    ASSERT_FALSE(sign.empty());
    WriteFile(work.path() / "target.txt", sign);
    manifest = AssetBundleFileManifest(
        fixtures::ReadFile(root / AssetBundleFileInfo::GetSignedFileName("files.txt", sign)));
  }

  std::string PathOf(const std::string& name) const {
    return "/AssetBundles/Android/" + manifest.FileInfoDict.Find(name)->SignedFileName;
  }

  std::pair<int, std::string> RunClient() {
    return ChildProcess::Run(ZU_CLIENT_PROGRAM, {"--content", "content", "--data", "data", "--seconds", "30"},
                             here());
  }

  ChildOptions here() const { return ChildOptions{work.path(), {}}; }

  static bool Has(const std::string& output, const std::string& text) {
    return output.find(text) != std::string::npos;
  }

  fixtures::TempFolder work;
  AssetBundleFileManifest manifest;
};

TEST_F(PatchUpdateE2eTest, ScriptsPatchRestartAndLaterRunsStartOnThePatchedContent) {
  Build("build", Source("v1", "one"), "content", "20260101000000");
  Serve(Source("v2", "two"), "20260102000000");
  auto server = std::make_unique<fixtures::ContentServer>(work.path() / "served");
  WriteFile(work.path() / "root.txt", server->baseUrl());

  auto [code, output] = RunClient();
  ASSERT_EQ(code, 0) << output;
  EXPECT_TRUE(Has(output, "[probe] text one")) << output;
  EXPECT_TRUE(Has(output, "[probe] patched true")) << output;
  EXPECT_TRUE(Has(output, "[probe] destroy")) << output;
  // The restarted game reads the new bundle's bytes.
  EXPECT_TRUE(Has(output, "[probe] text two")) << output;
  EXPECT_TRUE(Has(output, "[probe] up to date")) << output;
  // Only what changed was fetched.
  EXPECT_EQ(server->Hits(PathOf("game_data")), 1);
  EXPECT_EQ(server->Hits(PathOf("game_same")), 0);
  const int hits = server->TotalHits();

  // The server gone: the next run starts on the patched content, asking nothing.
  server->Stop();
  std::tie(code, output) = RunClient();
  ASSERT_EQ(code, 0) << output;
  EXPECT_TRUE(Has(output, "[probe] text two")) << output;
  EXPECT_TRUE(Has(output, "[probe] up to date")) << output;
  EXPECT_FALSE(Has(output, "Start load file:")) << output;
  EXPECT_EQ(server->TotalHits(), hits);

  // A new build record of the built-in content drops the patch.
  fs::remove_all(work.path() / "content");
  Build("build", Source("v1", "one"), "content", "20260103000000");
  std::tie(code, output) = RunClient();
  ASSERT_EQ(code, 0) << output;
  EXPECT_TRUE(Has(output, "Got new build TimeStamp. ")) << output;
  EXPECT_TRUE(Has(output, "[probe] text one")) << output;
  EXPECT_TRUE(Has(output, "[probe] manifest false 0")) << output;
}

// Every stored bundle under a signed name holds the bytes of its hash; gives
// the names stored.
std::set<std::string> ExpectStoredFilesWhole(const fs::path& folder,
                                             const AssetBundleFileManifest& manifest) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const AssetBundleFileInfo* info =
        manifest.FileInfoDict.Find(AssetBundleFileInfo::GetUnsignedFileName(name));
    if (info == nullptr || info->SignedFileName != name) continue;
    EXPECT_EQ(assetpkg::ContentHash(fixtures::ReadFile(entry.path())), info->Hash128) << name;
    names.insert(name);
  }
  return names;
}

TEST_F(PatchUpdateE2eTest, KilledAtTwentySeededMomentsEveryStartIsConsistentAndThePatchCompletes) {
  Build("build", Source("v1", "one", 8), "content", "20260101000000");
  Serve(Source("v2", "two", 8), "20260102000000");
  fixtures::ContentServer server(work.path() / "served");
  WriteFile(work.path() / "root.txt", server.baseUrl());
  std::mt19937 random(20261227);
  std::uniform_int_distribution<int> moment(0, 600);
  // Slow replies keep most kills inside the transfers (two waves of 7 and 1).
  for (int i = 0; i < 8; ++i) {
    server.SetFault(PathOf("game_big" + std::to_string(i)),
                    fixtures::Fault::Delay(std::chrono::milliseconds(250)));
  }
  std::set<std::string> stored;
  for (int kill = 0; kill < 20; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ChildProcess client(ZU_CLIENT_PROGRAM, {"--content", "content", "--data", "data", "--seconds", "30"},
                        here());
    // Every start after a kill gets this far: preferences and stored
    // manifests read, the served bundle loaded.
    ASSERT_TRUE(client.WaitForOutput("[probe] text ")) << client.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    client.Signal(SIGKILL);
    client.Wait();
    // What an earlier start stored is kept: the patch resumes.
    const std::set<std::string> now = ExpectStoredFilesWhole(work.path() / "data/AssetBundles", manifest);
    EXPECT_TRUE(std::includes(now.begin(), now.end(), stored.begin(), stored.end()));
    stored = now;
    const bool patched = Has(client.output(), "[probe] up to date");
    if (patched || kill % 5 == 4) {
      // A whole run on what the kills left: it completes the patch.
      auto [code, output] = RunClient();
      ASSERT_EQ(code, 0) << output;
      EXPECT_TRUE(Has(output, "[probe] text two")) << output;
      EXPECT_TRUE(Has(output, "[probe] up to date")) << output;
      ExpectStoredFilesWhole(work.path() / "data/AssetBundles", manifest);
      // A fresh device for the next kills.
      fs::remove_all(work.path() / "data");
      stored.clear();
    }
  }
}

}  // namespace
