// The patch manager in the built client: zu-content builds a content source,
// and zu-client runs it twice on one data folder; the entry script sets the
// content root, waits for the initialisation and prints what it answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/child_process.h"
#include "fixtures/client_source.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ChildOptions;
using fixtures::ChildProcess;
using fixtures::WriteFile;

// The first stamp is read before Initialize, so it is empty in both runs, even when the data
// folder already knows the build. The other answers are read only after waitfor returns.
constexpr const char* kMainScript = R"(
local function say(text) ZuFramework.ZuLoggerInterface.Log(2, "[probe] " .. text) end
function main()
  local patch = ZuFramework.PatchManager.Instance
  say("before stamp '" .. patch:GetBuildTimestamp() .. "'")
  patch:SetRootURL("https://content.test")
  coroutine.start(function()
    local ok = coroutine.waitfor(patch:Initialize())
    say("initialized " .. tostring(ok) .. " stamp " .. patch:GetBuildTimestamp())
    say("game_ui " .. tostring(patch:IsFileExistsInManifest("game_ui")) ..
        " remote_music " .. tostring(patch:IsFileExistsInManifest("remote_music")) ..
        " nowhere " .. tostring(patch:IsFileExistsInManifest("nowhere")))
  end)
end
)";

const std::string kSettings = fixtures::ClientSettings(R"(  assetBundleFiles: files.txt
  assetBundleRemoteFiles: remote_files.txt
  assetBundleBuildInfo: build_info.txt
  bundleManifestName: bundlemanifest
  remoteBundlePrefix: remote_
)");

TEST(PatchManagerE2eTest, TwoRunsOnOneDataFolderSeeTheBuildOnceAsNew) {
  fixtures::TempFolder work;
  const fs::path source = work.path() / "source";
  fixtures::WriteClientSource(source, kMainScript, kSettings, {.appId = "patch"});
  // One bundle with a plain name and one with the remote_ prefix from the settings; both must be
  // found in the manifest, while "nowhere" is never built.
  WriteFile(source / "bundles/game_ui/a.txt", "ui");
  WriteFile(source / "bundles/remote_music/a.txt", "music");
  const ChildOptions here{work.path(), {}};
  // A fixed timestamp lets the expected line be written out literally. The relative "content"
  // resolves against the work folder given in here.
  auto [status, built] = ChildProcess::Run(
      ZU_CONTENT_TOOL, {"build", source.string(), "content", "--timestamp", "20260102030405"}, here);
  ASSERT_EQ(status, 0) << built;
  // A downloaded file no manifest lists: the first start removes it.
  WriteFile(work.path() / "data/AssetBundles/stale-0123456789abcdef", "old");

  // Both passes use the same data folder and nothing is cleaned in between, so the second start
  // finds what the first one recorded.
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first run" : "second run");
    auto [code, output] = ChildProcess::Run(
        ZU_CLIENT_PROGRAM,
        {"--content", "content", "--data", "data", "--virtual-clock", "--frames", "120", "--fail-on-error"},
        here);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[probe] before stamp ''"), std::string::npos) << output;
    EXPECT_NE(output.find("[probe] initialized true stamp 20260102030405"), std::string::npos) << output;
    EXPECT_NE(output.find("[probe] game_ui true remote_music true nowhere false"), std::string::npos)
        << output;
    // Comparing with first checks both directions: the line must appear in run one and must be
    // absent in run two.
    EXPECT_EQ(output.find("Got new build TimeStamp. ") != std::string::npos, first) << output;
    // The count is exactly 1, the stale file written above; the second run has nothing left to
    // delete.
    EXPECT_EQ(output.find("Delete 1 unused files") != std::string::npos, first) << output;
  }
  EXPECT_FALSE(fs::exists(work.path() / "data/AssetBundles/stale-0123456789abcdef"));
}

}  // namespace
