// The patch manager over a built-in folder made by the content build, with a
// second content version's signed files put into the persistent bundle
// folder: start-up state, which copy serves each file, and the clean-up.
#include "launch/patch_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/zu_context.h"
#include "di/signal_bus.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "fixtures/launch_fixture.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"
#include "script/register.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteFile;

// The two lists split the three remote bundles: remote_local is local, remote_packed is packed,
// and remote_far is left out of both, which gives the tests one bundle for each of the three
// rules.
const std::string kBundleSection = testing::BundleSection(R"(  luaBundlePrefix: lua_
  variantsBundlePrefix: art_variants_
  localRemoteBundle: [remote_local]
  packedRemoteBundle: [remote_packed]
)");

// A content source of one version: the bundles' bytes carry the version
// where `changed` says so.
void WriteSource(const fs::path& s, int version) {
  // Only ui, lua_game and remote_local take the number, so they get new signed names in version 2.
  // The other five bundles have the same bytes in both versions, and several tests count on their
  // signed names staying equal.
  const std::string v = std::to_string(version);
  WriteFile(s / "lua/ZuMain/zu_main.lua", "function main() end\n");
  // SetUp hands the same bundle section to the running context, so the build and the client under
  // test agree on prefixes and remote lists.
  WriteFile(s / "resources/active_config.yaml", std::string(testing::kFrameworkSection) + kBundleSection);
  WriteFile(s / "bundles/ui/a.txt", "ui " + v);
  WriteFile(s / "bundles/lua_game/a.txt", "lua " + v);
  WriteFile(s / "bundles/common/a.txt", "common, unchanged");
  WriteFile(s / "bundles/art_variants_ui.hd/a.txt", "hd, unchanged");
  WriteFile(s / "bundles/art_variants_ui.sd/a.txt", "sd, unchanged");
  WriteFile(s / "bundles/remote_local/a.txt", "local " + v);
  WriteFile(s / "bundles/remote_packed/a.txt", "packed, unchanged");
  WriteFile(s / "bundles/remote_far/a.txt", "far, unchanged");
}

class PatchManagerTest : public testing::LaunchFixture {
 protected:
  // Both versions are built once for the whole suite and then only read. A test that changes
  // built-in files works on its own copy, made in SetUp.
  static void SetUpTestSuite() { s_versions = std::make_unique<testing::ContentVersions>(WriteSource); }
  static void TearDownTestSuite() { s_versions.reset(); }

  void SetUp() override {
    LaunchFixture::SetUp();
    StartContext(kBundleSection);
    // The built-in folder is always version 1. Copying it lets a test overwrite or remove
    // build_info.txt without touching the build the other tests share.
    fs::copy(s_versions->folders.path() / "content1", content.path(), fs::copy_options::recursive);
    // The download cache is one shared object, so each test points it at its own temporary folder;
    // otherwise it would keep the folder of the test before.
    engine::DownloadCache::Shared().SetFolders({cache.path() / "one"});
    engine = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithPersistentDataPath(data.path()).WithContentPath(content.path()));
  }

  // Back to a device that never ran: no component, no preferences, no stored files.
  void Fresh() {
    // The pointer is cleared after the object is destroyed, because Start destroys whatever object
    // still points to and would otherwise do so twice.
    if (object) engine::DestroyImmediate(object);
    object = nullptr;
    engine::Preferences::DeleteAll();
    fs::remove_all(Stored());
  }

  const testing::ContentVersion& v1() const { return s_versions->v1; }
  const testing::ContentVersion& v2() const { return s_versions->v2; }
  fs::path Stored() const { return data.path() / "AssetBundles"; }

  // A new start of the client: a fresh component, initialised.
  PatchManager* Start() {
    // Only the component is replaced. Preferences and stored files stay as they are, which is what
    // makes this a restart rather than a first run. References taken from the earlier patch must
    // not be used afterwards.
    if (object) engine::DestroyImmediate(object);
    object = engine::GameObject::Create("Launch");
    patch = object->AddComponent<PatchManager>();
    Initialize();
    return patch;
  }

  // Can also be called alone, to initialise the same component a second time. The assertion on the
  // time limit leaves only this helper, so the calling test still goes on after a failure here.
  void Initialize() {
    // A new capture for each initialisation means Logged sees only lines written since the latest
    // one. It is attached before the routine starts so that the first lines are caught too.
    capture = std::make_shared<testing::CaptureOutput>();
    ZuLogger::AddLoggerOutput(capture);
    engine::RoutineHandle init = patch->Initialize();
    ASSERT_TRUE(engine->TickUntil([&] { return init.IsDone(); }, 5.0));
    EXPECT_FALSE(init.Failed());
  }

  // The second version's signed files (not its build record) in the
  // persistent bundle folder.
  void StoreVersion2() {
    // Copying a file does not create its folder, so Stored() must exist by now; both callers run
    // Start first. Files already there under the same name are overwritten.
    for (const auto& entry : fs::directory_iterator(v2().bundles)) {
      if (entry.path().filename() == "build_info.txt") continue;
      fs::copy_file(entry.path(), Stored() / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }

  // The second version applied after a first start of the first build.
  void ApplyVersion2(bool onlyLua, bool remote, bool force) {
    // This first start records the build timestamp. Without it the second start would count as a
    // new build and drop the signs set below.
    Start();
    StoreVersion2();
    engine::Preferences::SetString("Patch.ConfigSign", v2().buildInfo.ConfigSign);
    engine::Preferences::SetInt("Patch.OnlyUpdateLua", onlyLua ? 1 : 0);
    // With remote false no remote sign is written, so the remote manifest stays the built-in one.
    // A sign left by an earlier call is not cleared here, which is why looping tests call Fresh.
    if (remote) engine::Preferences::SetString("Patch.RemoteConfigSign", v2().buildInfo.RemoteConfigSign);
    engine::Preferences::SetInt("Patch.ForceUpdateRemote", force ? 1 : 0);
    // With the flag at 0 the second start deletes nothing, so the version 2 files are all still
    // there for the test.
    engine::Preferences::SetInt("Patch.DeleteUnusedFiles", 0);
    Start();
  }

  bool Logged(ZuLogLevel level, const std::string& part) const {
    // The level must match exactly, but the text may be any part of the line, so messages that end
    // in a duration can be checked by their beginning. Needs an earlier Initialize, which makes
    // the capture.
    for (const auto& line : capture->lines()) {
      if (line.level == level && line.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Stored()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a sorted
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  static inline std::unique_ptr<testing::ContentVersions> s_versions;
  fixtures::TempFolder content, data, cache;
  engine::GameObject* object = nullptr;
  PatchManager* patch = nullptr;
};

TEST_F(PatchManagerTest, FirstStartCountsAsANewBuildAndCleansUp) {
  // Written before the first start, with no preferences yet, so it can only disappear through the
  // clean-up that a new build triggers.
  WriteFile(Stored() / "stray-0000000000000000.bin", "left by someone");
  Start();
  EXPECT_TRUE(Logged(ZuLogLevel::INFO, "Got new build TimeStamp. "));
  EXPECT_EQ(engine::Preferences::GetString("Patch.BuildTimestamp"), "T1");
  EXPECT_EQ(patch->GetBuildTimestamp(), "T1");
  EXPECT_EQ(patch->configSign(), v1().buildInfo.ConfigSign);
  EXPECT_EQ(patch->remoteConfigSign(), v1().buildInfo.RemoteConfigSign);
  // The current manifests are the built-in ones, read from the built-in files.
  EXPECT_EQ(patch->manifest().GetAllSignedFileNameList(), v1().patch.GetAllSignedFileNameList());
  EXPECT_EQ(patch->remoteManifest().GetAllSignedFileNameList(), v1().remote.GetAllSignedFileNameList());
  EXPECT_EQ(patch->originManifest().GetAllSignedFileNameList(), v1().patch.GetAllSignedFileNameList());
  EXPECT_EQ(patch->packedRemoteBundleList(), (std::vector<std::string>{"remote_packed"}));
  // Nothing pending, the flag set by the new build: the clean-up ran.
  EXPECT_FALSE(fs::exists(Stored() / "stray-0000000000000000.bin"));
  EXPECT_TRUE(Logged(ZuLogLevel::INFO, "Delete 1 unused files, cost "));
  // The fallback -1 tells a flag reset to 0 from a key that was never written.
  EXPECT_EQ(engine::Preferences::GetInt("Patch.DeleteUnusedFiles", -1), 0);
  // A second start of the same build sees nothing new.
  Start();
  // Start replaced the capture, so both checks look at the second start alone. The timestamp now
  // matches and the flag is 0, so no clean-up is due.
  EXPECT_FALSE(Logged(ZuLogLevel::INFO, "Got new build TimeStamp. "));
  EXPECT_FALSE(Logged(ZuLogLevel::INFO, "No unused file."));
}

TEST_F(PatchManagerTest, NewBuildDropsAppliedAndPendingUpdatesAndDeletesWhatItDoesNotList) {
  // Patch, remote and force are all applied, so that each of them has something to lose when the
  // new build is noticed.
  ApplyVersion2(false, true, true);
  // Without these two the later checks for version 1 signs would also pass if version 2 had never
  // been applied.
  ASSERT_EQ(patch->configSign(), v2().buildInfo.ConfigSign);
  ASSERT_EQ(patch->remoteConfigSign(), v2().buildInfo.RemoteConfigSign);
  engine::Preferences::SetString("PatchUpdateInfo.ConfigSign", "pendingpending12");
  engine::Preferences::SetInt("PatchUpdateInfo.UpdateSuccess", 1);
  engine::Preferences::SetString("RemoteUpdateInfo.ConfigSign", "pendingremote123");
  engine::Preferences::SetInt("RemoteUpdateInfo.ForceUpdateRemote", 1);
  // The built-in record still says T1. Changing the remembered timestamp instead makes the two
  // differ, which is enough for the next start to see a new build.
  engine::Preferences::SetString("Patch.BuildTimestamp", "an older build");

  Start();
  EXPECT_TRUE(Logged(ZuLogLevel::INFO, "Got new build TimeStamp. "));
  EXPECT_FALSE(engine::Preferences::HasKey("Patch.ConfigSign"));
  EXPECT_FALSE(engine::Preferences::HasKey("Patch.RemoteConfigSign"));
  EXPECT_EQ(engine::Preferences::GetInt("Patch.ForceUpdateRemote", -1), 0);
  EXPECT_FALSE(patch->forceUpdateRemote());
  // Absent keys would return the fallbacks x and -1, so the pending records must be reset in
  // place, while the applied signs above must be gone as keys.
  EXPECT_EQ(engine::Preferences::GetString("PatchUpdateInfo.ConfigSign", "x"), "");
  EXPECT_EQ(engine::Preferences::GetInt("PatchUpdateInfo.UpdateSuccess", -1), 0);
  EXPECT_EQ(engine::Preferences::GetString("RemoteUpdateInfo.ConfigSign", "x"), "");
  EXPECT_EQ(engine::Preferences::GetInt("RemoteUpdateInfo.ForceUpdateRemote", -1), 0);
  EXPECT_EQ(patch->configSign(), v1().buildInfo.ConfigSign);
  EXPECT_EQ(patch->manifest().GetAllSignedFileNameList(), v1().patch.GetAllSignedFileNameList());
  // Left: the stored copies the new build's manifests list under the same
  // signed names (the bundles that did not change).
  std::vector<std::string> kept;
  for (const std::string& name : {"common", "art_variants_ui.hd", "art_variants_ui.sd", "remote_packed",
                                  "remote_far", "bundlemanifest"}) {
    // The names are compared rather than assumed, since bundlemanifest may or may not differ
    // between the versions. The changed bundles ui, lua_game and remote_local are not candidates,
    // so their stored version 2 copies must be deleted.
    if (v1().Signed(name) == v2().Signed(name)) kept.push_back(v1().Signed(name));
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(StoredNames(), kept);
  // Keeps the comparison from passing on an empty list: the five unchanged bundles must be there,
  // and bundlemanifest would make it six.
  EXPECT_GE(kept.size(), 5u);
}

TEST_F(PatchManagerTest, AppliedSignWhoseManifestIsGoneFallsBackToTheBuiltInOne) {
  Start();
  // Only the sign is recorded; StoreVersion2 is not called, so no manifest file for it exists in
  // the persistent folder. The Lua-only flag belongs to that patch and has to be dropped with it.
  engine::Preferences::SetString("Patch.ConfigSign", v2().buildInfo.ConfigSign);
  engine::Preferences::SetInt("Patch.OnlyUpdateLua", 1);
  Start();
  EXPECT_FALSE(engine::Preferences::HasKey("Patch.ConfigSign"));
  EXPECT_EQ(patch->configSign(), v1().buildInfo.ConfigSign);
  EXPECT_FALSE(patch->onlyUpdateLua());
  EXPECT_EQ(engine::Preferences::GetInt("Patch.OnlyUpdateLua", -1), 0);
}

TEST_F(PatchManagerTest, CorruptStoredManifestCountsAsMissing) {
  ApplyVersion2(false, false, false);
  // The stored manifest is found by its signed name, formed from files.txt and the applied config
  // sign, so this is the file the next start will try to read.
  const fs::path stored =
      Stored() / AssetBundleFileInfo::GetSignedFileName("files.txt", v2().buildInfo.ConfigSign);
  // The line has three fields but the second is no hash, so the file is present and still fails to
  // parse.
  WriteFile(stored, "ui|not a hash|1\n");
  Start();
  EXPECT_TRUE(Logged(ZuLogLevel::ERROR, "The stored manifest does not read and is removed:"));
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_FALSE(engine::Preferences::HasKey("Patch.ConfigSign"));
  EXPECT_EQ(patch->configSign(), v1().buildInfo.ConfigSign);
  EXPECT_EQ(patch->manifest().GetAllSignedFileNameList(), v1().patch.GetAllSignedFileNameList());
  // The initialisation went on to its end.
  EXPECT_EQ(patch->originRemoteManifest().GetAllSignedFileNameList(), v1().remote.GetAllSignedFileNameList());
}

TEST_F(PatchManagerTest, ServingManifestAndCopyOfEachFile) {
  struct Case {
    const char* label;
    bool onlyLua, remote, force;
    const char* name;
    int servedBy;  // the version whose sign the URL names
    bool builtIn;  // the URL is the built-in folder's
  };
  // For common and remote_far both versions have the same signed name, so only the folder tells
  // the copies apart. common uses the built-in copy; remote_far has the same match but is in
  // neither list, so it is served from the persistent folder.
  const Case cases[] = {
      {"Lua-only patch: an asset bundle stays built-in", true, false, false, "ui", 1, true},
      {"Lua-only patch: a Lua bundle follows the patch", true, false, false, "lua_game", 2, false},
      {"whole patch: an asset bundle follows it", false, false, false, "ui", 2, false},
      {"whole patch: an unchanged bundle stays built-in", false, false, false, "common", 1, true},
      {"local remote bundle without force", false, true, false, "remote_local", 1, true},
      {"local remote bundle with force", false, true, true, "remote_local", 2, false},
      {"packed remote bundle of the same sign", false, true, false, "remote_packed", 1, true},
      {"remote bundle in neither list", false, true, false, "remote_far", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ApplyVersion2(c.onlyLua, c.remote, c.force);
    const testing::ContentVersion& served = c.servedBy == 1 ? v1() : v2();
    const std::string folder = c.builtIn ? patch->streamingAssetsURL() : patch->persistentDataURL();
    // Traced for the first case: a Lua-only patch asks for ui, which is no Lua bundle, so the URL
    // is the streaming assets folder plus version 1's signed name. For lua_game the same patch
    // gives the persistent folder plus version 2's name.
    EXPECT_EQ(patch->GetFileLocalURL(c.name), folder + "/" + served.Signed(c.name));
    EXPECT_TRUE(patch->IsFileExistsInManifest(c.name));
    // The entry is looked up in the manifest that serves this name, so the hash below is checked
    // against the same version as the URL.
    const AssetBundleFileInfo* info = patch->GetFileManifest(c.name).FileInfoDict.Find(c.name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(patch->GetFileHash128(c.name), engine::Hash128::Parse(info->Hash128));
    EXPECT_TRUE(patch->GetFileHash128(c.name).isValid());
    EXPECT_TRUE(patch->IsFileExists(*info));
    // Clears the applied signs and stored files. Otherwise a remote sign from one case would still
    // be in force in a later case that applies none.
    Fresh();
  }
}

TEST_F(PatchManagerTest, LuaOnlyPatchListsTheCurrentLuaBundlesAndRemoteFarNeverUsesItsBuiltInCopy) {
  ApplyVersion2(true, false, false);
  EXPECT_EQ(patch->GetAllLuaFileNames(), (std::vector<std::string>{"lua_game"}));
  EXPECT_TRUE(patch->IsOriginFile("ui"));
  EXPECT_FALSE(patch->IsOriginFile("lua_game"));
  // Listed by the built-in remote manifest with the same sign, yet neither
  // local nor packed.
  const AssetBundleFileInfo* far = patch->originRemoteManifest().FileInfoDict.Find("remote_far");
  ASSERT_NE(far, nullptr);
  EXPECT_FALSE(patch->IsFileExistsInStreamingPath(*far));
  // Present is a file of the signed name, whatever it holds.
  AssetBundleFileInfo made("remote_far", far->Hash128, far->Size);
  // No file carries the signed name made from this invented hash, so the answer starts as false
  // and changes only through the write below.
  EXPECT_FALSE(patch->IsFileExists(AssetBundleFileInfo("remote_far", std::string(32, 'e'), 1)));
  // Four bytes are written where the entry claims a size of 1, and the file still counts as
  // present: neither size nor hash is compared.
  WriteFile(Stored() / AssetBundleFileInfo("remote_far", std::string(32, 'e'), 1).SignedFileName, "junk");
  EXPECT_TRUE(patch->IsFileExists(AssetBundleFileInfo("remote_far", std::string(32, 'e'), 1)));
}

TEST_F(PatchManagerTest, UnknownNameGivesItselfAndTheZeroHashWithAnError) {
  Start();
  EXPECT_EQ(patch->GetFileLocalURL("nowhere"), "nowhere");
  // The capture stays attached after initialisation, so errors from later calls on the component
  // are found as well.
  EXPECT_TRUE(Logged(ZuLogLevel::ERROR, "Get file localURL failed. FileName: nowhere"));
  EXPECT_EQ(patch->GetFileHash128("nowhere"), engine::Hash128());
  EXPECT_TRUE(Logged(ZuLogLevel::ERROR, "Get AssetBundle Hash128 failed. FileName: nowhere"));
  EXPECT_FALSE(patch->IsFileExistsInManifest("nowhere"));
}

TEST_F(PatchManagerTest, CleanUpKeepsWhatServesAndDeletesTheRest) {
  ApplyVersion2(false, true, false);
  // The cache names a variant bundle's folder by the signed name without its variant, which
  // differs from the name of the stored file. The clean-up must know this second name too, or it
  // would throw away cached variants still in use.
  const std::string variantKey =
      v2().patch.FileInfoDict.Find("art_variants_ui.hd")->SignedFileNameWithoutVariant;
  struct Case {
    std::string name;
    bool kept;
  };
  // Each name is placed both in the persistent folder and in the cache, and the same verdict must
  // hold in both. Five of the eight are to be deleted.
  const std::vector<Case> cases = {
      {"ghost-0123456789abcdef", false},  // no manifest lists it
      {AssetBundleFileInfo::GetSignedFileName("files.txt", v1().buildInfo.ConfigSign),
       false},  // older manifest
      {AssetBundleFileInfo::GetSignedFileName("remote_files.txt", "0000000000000000"), false},
      {v1().Signed("ui"), false},  // older signed copy
      {v2().Signed("ui"), true},
      {AssetBundleFileInfo::GetSignedFileName("files.txt", v2().buildInfo.ConfigSign), true},
      {variantKey, true},  // the cache's name of a variant bundle
      {"common-0123456789abcdef", false},
  };
  const fs::path cacheFolder = cache.path() / "one";
  // The second folder does not exist. The clean-up has to warn about it and still handle the
  // first.
  engine::DownloadCache::Shared().SetFolders({cacheFolder, cache.path() / "missing"});
  // Existing files are not overwritten because the version 2 manifest is among them: with junk in
  // it the start would drop the patch and fall back to version 1, turning the expected results
  // around.
  for (const Case& c : cases) {
    // Stored files of the second version keep their content.
    if (!fs::exists(Stored() / c.name)) WriteFile(Stored() / c.name, "x");
    WriteFile(cacheFolder / c.name / std::string(32, 'a') / "__data", "x");
  }
  // Set by hand, because ApplyVersion2 left the flag at 0 and this start is not a new build that
  // would set it.
  engine::Preferences::SetInt("Patch.DeleteUnusedFiles", 1);
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(Stored() / c.name), c.kept);
    EXPECT_EQ(fs::exists(cacheFolder / c.name), c.kept);
  }
  EXPECT_TRUE(Logged(ZuLogLevel::WARN, "Cache path not exists: " + (cache.path() / "missing").string()));
  // Five matches the entries marked false in the table: the cache folder holds eight names and
  // three are kept.
  EXPECT_TRUE(Logged(ZuLogLevel::INFO, "Clead 5 unused caching, cost "));
  EXPECT_EQ(engine::Preferences::GetInt("Patch.DeleteUnusedFiles", -1), 0);
}

TEST_F(PatchManagerTest, NoCleanUpWhileAnUpdateIsPendingOrTheFlagIsZero) {
  struct Case {
    const char* label;
    const char* key;
    const char* pending;
    int flag;
  };
  const Case cases[] = {
      {"patch pending", "PatchUpdateInfo.ConfigSign", "pendingpending12", 1},
      {"remote pending", "RemoteUpdateInfo.ConfigSign", "pendingremote123", 1},
      {"flag zero", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Records the build and uses up its clean-up, so the stray file written next is judged only by
    // the flag and pending record of this case.
    Start();
    WriteFile(Stored() / "stray-0000000000000000.bin", "x");
    if (c.key) engine::Preferences::SetString(c.key, c.pending);
    engine::Preferences::SetInt("Patch.DeleteUnusedFiles", c.flag);
    Start();
    EXPECT_TRUE(fs::exists(Stored() / "stray-0000000000000000.bin"));
    // A clean-up held back by a pending update leaves the flag at 1, so it is postponed to a later
    // start and not lost.
    EXPECT_EQ(engine::Preferences::GetInt("Patch.DeleteUnusedFiles", -1), c.flag);
    Fresh();
  }
}

TEST_F(PatchManagerTest, BuildRecordIsReadOnceAndAnUnreadableOneAgainNextTime) {
  Start();
  // A well-formed record with another timestamp. Initialising the same component again must still
  // report T1, so the record is not read from disk a second time.
  WriteFile(content.path() / "AssetBundles/build_info.txt", "T9|aaaa|bbbb");
  Initialize();
  EXPECT_EQ(patch->GetBuildTimestamp(), "T1");

  for (const char* broken : {"", "T9|only two"}) {
    SCOPED_TRACE(broken);
    // Removes the timestamp and flag written by earlier starts; otherwise the checks for absent
    // keys below could not hold.
    engine::Preferences::DeleteAll();
    WriteFile(Stored() / "stray-0000000000000000.bin", "x");
    // An entry with no first character stands for a record file that is absent; the other is a
    // file with two fields in place of three.
    if (*broken) {
      WriteFile(content.path() / "AssetBundles/build_info.txt", broken);
    } else {
      fs::remove(content.path() / "AssetBundles/build_info.txt");
    }
    Start();
    EXPECT_TRUE(Logged(ZuLogLevel::ERROR, "The build record"));
    EXPECT_EQ(patch->GetBuildTimestamp(), "");
    EXPECT_FALSE(engine::Preferences::HasKey("Patch.BuildTimestamp"));
    // Without a readable record the start is not treated as a new build, so the clean-up flag is
    // not set and the stray file survives.
    EXPECT_FALSE(engine::Preferences::HasKey("Patch.DeleteUnusedFiles"));
    EXPECT_TRUE(fs::exists(Stored() / "stray-0000000000000000.bin"));
    // Mended, it is read by the next initialisation of the same component.
    WriteFile(content.path() / "AssetBundles/build_info.txt", v1().buildInfo.ToString());
    // Initialize and not Start, since a fresh component would read the record anyway. The failed
    // read must not be remembered as done. T1 then counts as a new build, and its clean-up removes
    // the stray file.
    Initialize();
    EXPECT_EQ(patch->GetBuildTimestamp(), "T1");
    EXPECT_FALSE(fs::exists(Stored() / "stray-0000000000000000.bin"));
  }
}

TEST_F(PatchManagerTest, RootUrlAndManifestsOfManifestFiles) {
  Start();
  patch->SetRootURL("https://cdn.test/game");
  // The root above has no trailing slash and the one below has; both results join the platform
  // folder with exactly one slash.
  EXPECT_EQ(patch->rootURL(), "https://cdn.test/game/AssetBundles/Android/");
  EXPECT_EQ(patch->GetFullRootURL("https://cdn.test/"), "https://cdn.test/AssetBundles/Android/");

  EXPECT_EQ(patch->GetManifestIfExists(nullptr), nullptr);
  const AssetBundleFileInfo builtIn("files.txt", v1().buildInfo.ConfigSign, 1024);
  // Addresses are compared: for the sign in use the manager returns the manifest it already holds,
  // not a second copy.
  EXPECT_EQ(patch->GetManifestIfExists(&builtIn).get(), &patch->manifest());
  const AssetBundleFileInfo newer("files.txt", v2().buildInfo.ConfigSign, 1024);
  // The sign is known but its file is not stored yet, so the result is null. After StoreVersion2
  // the same request succeeds, so the miss is not remembered.
  EXPECT_EQ(patch->GetManifestIfExists(&newer), nullptr);
  StoreVersion2();
  auto read = patch->GetManifestIfExists(&newer);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetAllSignedFileNameList(), v2().patch.GetAllSignedFileNameList());
  EXPECT_TRUE(patch->IsFileExistsInStreamingPath(builtIn));
  EXPECT_FALSE(patch->IsFileExistsInStreamingPath(newer));
}

TEST_F(PatchManagerTest, PendingUpdateRecordsKeepTheirKeys) {
  Start();
  // This reference belongs to the component of the first start. After the second Start the record
  // is fetched from patch again, because the old component is destroyed.
  PatchUpdateInfo& pending = patch->patchUpdateInfo();
  EXPECT_EQ(pending.configInfo(), nullptr);
  pending.UpdateInfo(v2().buildInfo.ConfigSign, true);
  // The values are in the preferences as soon as UpdateInfo returns, with no separate save, so a
  // restart at any later point finds them.
  EXPECT_EQ(engine::Preferences::GetString("PatchUpdateInfo.ConfigSign"), v2().buildInfo.ConfigSign);
  EXPECT_EQ(engine::Preferences::GetInt("PatchUpdateInfo.OnlyUpdateLua"), 1);
  ASSERT_NE(pending.configInfo(), nullptr);
  EXPECT_EQ(pending.configInfo()->SignedFileName,
            AssetBundleFileInfo::GetSignedFileName("files.txt", v2().buildInfo.ConfigSign));
  pending.SetUpdateSuccess(true);
  // The success mark set just before must survive. Repeating the same sign and flag does not begin
  // the update anew.
  pending.UpdateInfo(v2().buildInfo.ConfigSign, true);  // the same: nothing changes
  EXPECT_TRUE(pending.updateSuccess());
  EXPECT_TRUE(patch->IsNeedUpdatePatch());
  // A new start loads it; nothing is cleaned up while it is pending.
  Start();
  EXPECT_EQ(patch->patchUpdateInfo().configSign(), v2().buildInfo.ConfigSign);
  EXPECT_TRUE(patch->patchUpdateInfo().onlyUpdateLua());
  EXPECT_TRUE(patch->patchUpdateInfo().updateSuccess());
  // Clears the record in memory and in the preferences together, so the update is no longer needed
  // now and does not return at the next start.
  patch->patchUpdateInfo().Reset();
  EXPECT_EQ(patch->patchUpdateInfo().configInfo(), nullptr);
  EXPECT_EQ(engine::Preferences::GetInt("PatchUpdateInfo.UpdateSuccess", -1), 0);
  EXPECT_FALSE(patch->IsNeedUpdatePatch());
}

}  // namespace
}  // namespace ZuFramework
