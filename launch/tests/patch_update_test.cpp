// The patch manager's update roads and transfers as the scripts drive them:
// real LuaJIT calling the registered members, a built-in first content
// version, and the loopback content server serving a second version (with
// gates, faults and hit counts), on the engine's virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/aes_cbc_cipher.h"
#include "core/utility.h"
#include "core/zu_context.h"
#include "di/signal_bus.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/lua/register.h"
#include "engine/preferences.h"
#include "fixtures/content_server.h"
#include "fixtures/launch_fixture.h"
#include "fixtures/loopback_server.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"
#include "launch/download_request.h"
#include "launch/patch_manager.h"
#include "launch/register.h"
#include "lua/lua.h"
#include "script/register.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using fixtures::Fault;
using fixtures::WriteFile;

// Checks the manager's patch, remote and direct download paths by what reaches the disk, the
// preferences and the script callbacks. A test starts with version 1 as its content folder and
// version 2 in the server's folder, then runs short Lua chunks against the manager. Callbacks
// append to the Lua table `log`, which the C++ side reads back between ticks. On the patch road
// Prepare has to come before UpdatePatch, because it obtains the manifest and the list of files to
// fetch. Calling Initialize again shows what the manager makes of the stored state.
const std::string kBundleSection = testing::BundleSection(R"(  luaBundlePrefix: lua_
  localRemoteBundle: [remote_same]
)");

// Nine plain bundles, a Lua bundle and two remote bundles; "same" and
// "remote_same" keep their bytes between versions.
void WriteSource(const fs::path& s, int version) {
  // Bundles whose text carries this number differ between the versions, so b0 to b8 and lua_game
  // have to be fetched on the patch road and remote_far on the remote one.
  const std::string v = std::to_string(version);
  WriteFile(s / "lua/ZuMain/zu_main.lua", "function main() end\n");
  WriteFile(s / "resources/active_config.yaml", std::string(testing::kFrameworkSection) + kBundleSection);
  for (int i = 0; i < 9; ++i) WriteFile(s / ("bundles/b" + std::to_string(i) + "/a.txt"), "b " + v);
  WriteFile(s / "bundles/same/a.txt", "unchanged");
  WriteFile(s / "bundles/lua_game/a.txt", "lua " + v);
  WriteFile(s / "bundles/remote_far/a.txt", "far " + v);
  WriteFile(s / "bundles/remote_same/a.txt", "remote, unchanged");
}

// Gives each test folders, a server, a manager and a Lua state of its own; only the two built
// content versions are shared. Tests may therefore delete stored files, corrupt served ones or
// leave faults set without touching the next test.
class PatchUpdateTest : public testing::LaunchFixture {
 protected:
  // Both versions are built once for the suite. Tests only read them and change copies, so the
  // order of the tests does not matter.
  static void SetUpTestSuite() { s_versions = std::make_unique<testing::ContentVersions>(WriteSource); }
  static void TearDownTestSuite() { s_versions.reset(); }

  void SetUp() override {
    LaunchFixture::SetUp();
    StartContext(kBundleSection);
    // The first version has to be in place before the engine is given this folder and the manager
    // initialises from it.
    fs::copy(s_versions->folders.path() / "content1", content.path(), fs::copy_options::recursive);
    engine::DownloadCache::Shared().SetFolders({cache.path() / "one"});
    engine = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithPersistentDataPath(data.path()).WithContentPath(content.path()));
    // The server's folder for this platform holds the second version.
    folder = "/AssetBundles/" + Utility::GetPlatformFolder(engine::Application::platform()) + "/";
    // substr(1) drops the leading slash: joined to a path as it stands, "/AssetBundles/..." would
    // count as absolute and replace the served folder on POSIX systems.
    fs::create_directories(served.path() / folder.substr(1));
    for (const auto& entry : fs::directory_iterator(v2().bundles)) {
      // The served folder goes without this file; the tests hand the second version's signs to the
      // manager themselves.
      if (entry.path().filename() == "build_info.txt") continue;
      fs::copy_file(entry.path(), served.path() / folder.substr(1) / entry.path().filename());
    }
    server = std::make_unique<fixtures::ContentServer>(served.path());
    object = engine::GameObject::Create("Launch");
    patch = object->AddComponent<PatchManager>();
    Initialize();
    state.Start();
    engine::RegisterLuaApi(state);
    Launch::RegisterLuaApi(state);
    // note('done')(true) adds "done true", and notes() joins the entries with ";". `log` is looked
    // up when a callback runs, so `log = {}` also redirects callbacks made earlier. select("#",
    // ...) counts nil arguments too, and the extra parentheses around select(i, ...) keep just one
    // value per step.
    ASSERT_EQ(Run(R"(
      patch = ZuFramework.PatchManager.Instance
      log = {}
      -- A callback that notes its tag and arguments in `log`.
      function note(tag)
        return function(...)
          local parts = {tag}
          for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
          log[#log + 1] = table.concat(parts, " ")
        end
      end
      function notes() return table.concat(log, ";") end
    )"),
              "");
    Run("patch:SetRootURL('" + server->baseUrl() + "')");
  }

  // The manager goes while the Lua state still lives: its requests can hold Lua callbacks, and the
  // state is a member that is destroyed only after TearDown.
  void TearDown() override {
    server->Stop();
    if (object) engine::DestroyImmediate(object);
    LaunchFixture::TearDown();
  }

  // Also called in the middle of a test, to make the manager read again what an update left
  // behind. Each call installs a fresh capture, so Logged sees only lines written since the latest
  // one. A failed ASSERT here leaves this helper, not the test that called it.
  void Initialize() {
    capture = std::make_shared<testing::CaptureOutput>();
    ZuLogger::AddLoggerOutput(capture);
    engine::RoutineHandle init = patch->Initialize();
    ASSERT_TRUE(engine->TickUntil([&] { return init.IsDone(); }, 5.0));
    ASSERT_FALSE(init.Failed());
  }

  const testing::ContentVersion& v1() const { return s_versions->v1; }
  const testing::ContentVersion& v2() const { return s_versions->v2; }
  fs::path Stored() const { return data.path() / "AssetBundles"; }
  // Looks for the second version's signed name, so a stored file under another sign does not
  // count.
  bool IsStored(const std::string& name) const {
    return fs::exists(Stored() / v2().Info(name).SignedFileName);
  }
  // The server path of the second version's file.
  std::string PathOf(const std::string& name) const { return folder + v2().Info(name).SignedFileName; }
  std::string ManifestPath() const {
    return folder + AssetBundleFileInfo::GetSignedFileName("files.txt", v2().buildInfo.ConfigSign);
  }
  // The files of the prepared download, in its order.
  std::vector<std::string> Pending() {
    std::vector<std::string> names;
    // Needs a prepared download: the request pointer is null once an update has failed, so call
    // this after Prepare and before the update ends.
    for (const auto& [name, info] : patch->patchUpdateInfo().downloadRequest->fileInfoDict())
      names.push_back(name);
    return names;
  }

  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state, chunk); }
  std::string Text(const std::string& expression) { return fixtures::LuaText(state, expression); }
  std::string Notes() { return Text("notes()"); }
  // Ticks (real I/O) until the callbacks noted `count` entries.
  bool UntilNotes(int count) {
    // The count must match exactly. If two entries arrive in one tick while one is expected, the
    // condition never holds and the wait fails at its limit, which also exposes a callback made
    // too often.
    return engine->TickUntil([&] { return Text("#log") == std::to_string(count); }, 5.0);
  }
  // The second version's patch manifest fetched and its download prepared.
  void Prepare(bool onlyLua = false) {
    // InitializePatch only says whether an update is needed; the manifest is loaded in a second
    // step, whose callback gets a success flag and a number. Since the number depends on what is
    // already stored, only the start of the note is compared.
    ASSERT_EQ(Run("need = patch:InitializePatch('" + v2().buildInfo.ConfigSign + "', " +
                  (onlyLua ? "true" : "false") + ")"),
              "");
    ASSERT_EQ(Text("need"), "true");
    Run("log = {}; patch:LoadPatchManifest(note('manifest'))");
    ASSERT_TRUE(UntilNotes(1));
    ASSERT_EQ(Notes().rfind("manifest true", 0), 0u) << Notes();
    // Emptied again so that the caller's UntilNotes(1) counts the update's own callback and not
    // the manifest's.
    Run("log = {}");
  }
  bool Logged(const std::string& part) const {
    for (const auto& line : capture->lines()) {
      if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // Static because SetUpTestSuite runs before any fixture object exists.
  static inline std::unique_ptr<testing::ContentVersions> s_versions;
  // In turn the first version's files, the persistent data with the downloads, the download cache,
  // and the server's root. They are declared before the server, so it is destroyed before the
  // folder it serves.
  fixtures::TempFolder content, data, cache, served;
  std::string folder;
  std::unique_ptr<fixtures::ContentServer> server;
  std::shared_ptr<testing::CaptureOutput> capture;
  engine::GameObject* object = nullptr;
  PatchManager* patch = nullptr;
  fixtures::BindingScripts scripts;
  lua::LuaState state;
};

// ---- Transfers

TEST_F(PatchUpdateTest, EightMissingFilesStartSevenTransfersAndTheEighthAfterOneEnds) {
  Prepare();
  const std::vector<std::string> order = Pending();
  ASSERT_GE(order.size(), 10u);
  // Each reply stops after one byte until its gate opens, so a started transfer keeps its slot for
  // as long as the test wants.
  for (const std::string& name : order) server->SetFault(PathOf(name), Fault::GateAfter(1));
  Run("patch:UpdatePatch(note('done'), nil)");
  EXPECT_EQ(patch->loadingFileCount(), 7);
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(server->WaitUntilHeld(PathOf(order[i])));
  // The extra frames give an eighth transfer the chance to start wrongly; without them zero hits
  // would prove little.
  engine->RunFrames(30);
  EXPECT_EQ(server->Hits(PathOf(order[7])), 0);
  EXPECT_EQ(patch->loadingFileCount(), 7);
  server->OpenGate(PathOf(order[0]));
  // One finished file frees one slot: the eighth file is asked for, the first is already on disk,
  // and the ninth still waits.
  ASSERT_TRUE(engine->TickUntil([&] { return server->Hits(PathOf(order[7])) == 1; }, 5.0));
  EXPECT_TRUE(IsStored(order[0]));
  EXPECT_EQ(server->Hits(PathOf(order[8])), 0);
  // This covers files not yet requested as well, so the remaining transfers run through without
  // being held.
  for (const std::string& name : order) server->OpenGate(PathOf(name));
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "done true");
  // One hit for each file shows that queueing for a slot never led to a second request.
  for (const std::string& name : order) EXPECT_EQ(server->Hits(PathOf(name)), 1) << name;
  EXPECT_EQ(patch->loadingFileCount(), 0);
}

TEST_F(PatchUpdateTest, StallFailsWithTimeoutWhileTheOtherFilesAreStored) {
  Prepare();
  const std::vector<std::string> order = Pending();
  server->SetFault(PathOf("b3"), Fault::StallAfter(1));
  Run("patch:UpdatePatch(note('done'), nil)");
  ASSERT_TRUE(server->WaitUntilHeld(PathOf("b3")));
  const std::shared_ptr<DownloadRequest> request = patch->patchUpdateInfo().downloadRequest;
  // The stall starts once its one byte has arrived and every other file is in.
  ASSERT_TRUE(engine->TickUntil(
      [&] { return patch->loadingFileCount() == 1 && request->LoadedBytes("b3") == 1; }, 5.0));
  // Measured on the engine's clock, which RunFor moves on, so the 15 s limit costs no real
  // waiting.
  const double stalledAt = engine->time();
  // Game time only: the stall is seen once more than 15 s have passed.
  engine->RunFor(14.0);
  // At 14 s the limit is not reached yet. The loop below ticks until the callback comes and gives
  // up after 60 s of game time, so a missing time-out fails the test instead of hanging it.
  EXPECT_EQ(Notes(), "");
  while (Text("#log") == "0" && engine->time() - stalledAt < 60) engine->Tick();
  EXPECT_EQ(Notes(), "done false");
  EXPECT_LT(engine->time() - stalledAt, 15.5);
  EXPECT_TRUE(Logged("Download file[b3] failed. Error: Timeout"));
  // One failed file fails the whole update, yet the files that did arrive stay stored and need no
  // second transfer.
  for (const std::string& name : order) EXPECT_EQ(IsStored(name), name != "b3") << name;
  EXPECT_FALSE(patch->IsPatchUpdateSuccess());

  // The next attempt asks for b3 alone; a shorter time-out set by the scripts
  // while it runs applies at once.
  Prepare();
  EXPECT_EQ(Pending(), std::vector<std::string>{"b3"});
  // The stall set on b3 is still in force, so this attempt stops after one byte as well.
  Run("patch:UpdatePatch(note('again'), nil)");
  const std::shared_ptr<DownloadRequest> second = patch->patchUpdateInfo().downloadRequest;
  ASSERT_TRUE(engine->TickUntil([&] { return second->LoadedBytes("b3") == 1; }, 5.0));
  const double again = engine->time();
  engine->RunFor(2.0);
  Run("patch.progressTimeout = 4");
  EXPECT_EQ(Text("patch.progressTimeout"), "4");
  // 2 s before the change and 1.5 s after it make 3.5 s, still under the new limit of 4. The
  // failure must then come before 4.5 s, so the time waited before the change counts; starting
  // afresh at the change would end near 6 s.
  engine->RunFor(1.5);
  EXPECT_EQ(Notes(), "");
  while (Text("#log") == "0" && engine->time() - again < 60) engine->Tick();
  EXPECT_EQ(Notes(), "again false");
  EXPECT_LT(engine->time() - again, 4.5);
}

// Serves one file in three chunks, each sent when the test says, as a
// chunked reply (no length: the transfer's progress reads 0 until its end).
class TrickleServer {
 public:
  TrickleServer(std::string path, std::string body) : server_(nullptr, 4), body_(std::move(body)) {
    server_.http().Get(path, [this](const httplib::Request&, httplib::Response& res) {
      // httplib calls this provider again and again until sink.done() or a false return, and each
      // call sends one chunk.
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        // Waits until more chunks are released than sent. The wait gives up the mutex, so Release
        // and the destructor can change the counts meanwhile.
        changed_.wait(lock, [&] { return released_ > sent_ || stopped_; });
        if (stopped_) return false;
        const std::size_t chunk = body_.size() / 3;
        const std::size_t from = sent_ * chunk;
        // `from` is taken before sent_ goes up. With 3000 bytes the chunks start at 0, 1000 and
        // 2000; the last one takes whatever is left, so a body of 3001 bytes would end with a
        // chunk of 1001.
        const std::size_t size = ++sent_ == 3 ? body_.size() - from : chunk;
        sink.write(body_.data() + from, size);
        if (sent_ == 3) sink.done();
        return true;
      });
    });
    server_.Listen();
  }
  // Wakes a provider that is still waiting for a release; it then returns false, which ends the
  // reply early and frees the server's thread.
  ~TrickleServer() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  // Releases are counted, so one made before the provider starts to wait is not lost.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      ++released_;
    }
    changed_.notify_all();
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  std::size_t chunkSize() const { return body_.size() / 3; }

 private:
  fixtures::LoopbackServer server_;
  std::string body_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_, as stopped_ is. The counts belong to the object and are never reset, so one
  // instance is good for one reply.
  std::size_t released_ = 0, sent_ = 0;
  bool stopped_ = false;
};

TEST_F(PatchUpdateTest, SlowReplyWithoutLengthIsNotTimedOutWhileBytesArrive) {
  const std::string body = fixtures::PatternBytes(3000, 7);
  // The stored file is checked against this MD5, so it has to be worked out from the very bytes
  // the server sends.
  const std::string hash = Md5::HexDigest(std::string_view(body));
  const AssetBundleFileInfo info("slow", hash, body.size());
  TrickleServer trickle(folder + info.SignedFileName, body);
  Run("patch:SetRootURL('" + trickle.baseUrl() + "')");
  auto request = std::make_shared<DownloadRequest>();
  request->AddFileInfo(info);
  ASSERT_EQ(Run("onDone = note('done'); onProgress = function(p, loaded, total) "
                "log[#log + 1] = 'progress ' .. loaded .. '/' .. total end"),
            "");
  // Fetches a Lua global as a callback pointer and pops the stack again, leaving it at its former
  // height.
  auto global = [&](const char* name) {
    state.PushGlobal(name);
    lua::LuaFunctionPtr fn = lua::Get<lua::LuaFunctionPtr>(state.L(), -1);
    lua_pop(state.L(), 1);
    return fn;
  };
  request->SetCallback(global("onDone"), global("onProgress"));
  patch->StartDownload(request);
  // Each chunk arrives, then 10 s of game time pass: 30 s in all, no progress
  // fraction the whole time.
  for (std::size_t chunk = 1; chunk <= 2; ++chunk) {
    trickle.Release();
    ASSERT_TRUE(
        engine->TickUntil([&] { return request->LoadedBytes("slow") == chunk * trickle.chunkSize(); }, 5.0));
    // Two pauses of 10 s exceed the 15 s limit together but not singly, so the transfer survives
    // only if arriving bytes restart the count.
    engine->RunFor(10.0);
    // One entry per chunk: the pause itself must add neither a progress call nor a failure.
    ASSERT_EQ(Text("#log"), std::to_string(chunk)) << Notes();
  }
  trickle.Release();
  ASSERT_TRUE(engine->TickUntil([&] { return Notes().find("done") != std::string::npos; }, 5.0));
  EXPECT_EQ(Notes(), "progress 1000/3000;progress 2000/3000;progress 3000/3000;done true");
  EXPECT_EQ(fixtures::ReadFile(Stored() / info.SignedFileName), body);
}

TEST_F(PatchUpdateTest, CutShortOrCorruptedBodyStoresNothingAndFails) {
  struct Case {
    const char* what;
    Fault fault;
    bool corrupt;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"cut short", Fault::CutAfter(5), false, "Download file[b2] failed. Error: "},
      {"corrupted", Fault{}, true, "Download file[b2] failed. Error: MD5 mismatch"},
      {"error status", Fault::Status(500), false, "Download file[b2] failed. Error: "},
  };
  const fs::path file = served.path() / PathOf("b2").substr(1);
  const std::string good = fixtures::ReadFile(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first round fetches all pending files; later rounds find the others stored and ask for
    // b2 alone.
    Prepare();
    server->ClearFaults();
    server->SetFault(PathOf("b2"), c.fault);
    std::string bad = good;
    // XOR with a nonzero value always changes the byte while the size stays the same, so the hash
    // has to catch it.
    bad[bad.size() / 2] ^= 0x5a;
    // Written in every round, so the corrupted body does not leak into the error status case.
    WriteFile(file, c.corrupt ? bad : good);
    Run("patch:UpdatePatch(note('done'), nil)");
    ASSERT_TRUE(UntilNotes(1));
    EXPECT_EQ(Notes(), "done false");
    EXPECT_TRUE(Logged(c.error));
    // Nothing of it under any name in the bundle folder.
    ASSERT_TRUE(engine->TickUntil([&] { return patch->loadingFileCount() == 0; }, 5.0));
    // Any name starting with "b2-" counts, so a partly written file would be found too.
    for (const auto& entry : fs::directory_iterator(Stored()))
      EXPECT_EQ(entry.path().filename().string().rfind("b2-", 0), std::string::npos) << entry.path();
  }
  // A second attempt fetches only the file still missing.
  WriteFile(file, good);
  server->ClearFaults();
  const int manifestHits = server->Hits(ManifestPath());
  Prepare();
  // An unchanged hit count shows that the manifest fetched earlier is used again.
  EXPECT_EQ(server->Hits(ManifestPath()), manifestHits);
  EXPECT_EQ(patch->patchUpdateInfo().downloadRequest->totalBytes(), v2().Info("b2").Size);
  Run("patch:UpdatePatch(note('done'), nil)");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "done true");
  EXPECT_EQ(server->Hits(PathOf("b0")), 1);
  // Three failed rounds and the successful one make four requests, while b0 was kept from the
  // first round.
  EXPECT_EQ(server->Hits(PathOf("b2")), 4);
}

TEST_F(PatchUpdateTest, OnCompleteOnceWhenSeveralFilesFail) {
  Prepare();
  for (const std::string& name : Pending()) server->SetFault(PathOf(name), Fault::Status(404));
  Run("patch:UpdatePatch(note('done'), nil)");
  ASSERT_TRUE(engine->TickUntil([&] { return patch->loadingFileCount() == 0 && Text("#log") != "0"; }, 5.0));
  // A few more frames, so that a second onComplete from another failed file would show up in the
  // log.
  engine->RunFrames(5);
  EXPECT_EQ(Notes(), "done false");
  EXPECT_TRUE(patch->requestList().empty());
  EXPECT_EQ(patch->patchUpdateInfo().downloadRequest, nullptr);
}

TEST_F(PatchUpdateTest, RemoteFilesOnDemandShareOneTransferPerUrl) {
  // Present (built-in copy) and unknown paths: an empty request, done inside the call.
  ASSERT_EQ(Run("n = patch:DownloadRemoteFile({'remote_same', 'remote_nowhere'}, note('empty'), nil); after "
                "= notes()"),
            "");
  EXPECT_EQ(Text("n"), "0");
  EXPECT_EQ(Text("after"), "empty true");
  EXPECT_TRUE(Logged("The file is not exist:  remote_nowhere"));
  EXPECT_TRUE(Logged("File do not need download: remote_same"));
  // The second version's remote manifest applied: remote_far is missing.
  Run("log = {}; patch:InitializeRemote('" + v2().buildInfo.RemoteConfigSign + "', false)");
  Run("patch:LoadRemoteManifest(note('manifest'))");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "manifest true");
  EXPECT_EQ(engine::Preferences::GetString("Patch.RemoteConfigSign"), v2().buildInfo.RemoteConfigSign);
  Initialize();
  EXPECT_FALSE(patch->IsRemoteFileDownloaded("remote_far"));
  // Names are not merged: remote_far is listed twice and counts twice, and remote_same adds
  // nothing because it is present.
  EXPECT_EQ(patch->GetRemoteFileDownloadBytes({"remote_far", "remote_far", "remote_same"}),
            2.0 * v2().Info("remote_far").Size);
  server->SetFault(PathOf("remote_far"), Fault::GateAfter(1));
  Run("log = {}; a = patch:DownloadRemoteFile({'remote_far'}, note('a'), nil)");
  // Asked for while the first transfer is held at its gate, so the second request joins it: one
  // loading file and one hit, but both callbacks are told.
  Run("b = patch:DownloadRemoteFile({'remote_far'}, note('b'), nil)");
  EXPECT_EQ(Text("a"), std::to_string(v2().Info("remote_far").Size));
  EXPECT_EQ(patch->loadingFileCount(), 1);
  ASSERT_TRUE(server->WaitUntilHeld(PathOf("remote_far")));
  server->OpenGate(PathOf("remote_far"));
  ASSERT_TRUE(UntilNotes(2));
  EXPECT_EQ(Notes(), "a true;b true");
  EXPECT_EQ(server->Hits(PathOf("remote_far")), 1);
  EXPECT_TRUE(patch->IsRemoteFileDownloaded("remote_far"));
}

TEST_F(PatchUpdateTest, RequestProgressIsCappedAndReportedOnlyOnChange) {
  DownloadRequest request;
  const AssetBundleFileInfo a("a", "00112233445566778899aabbccddeeff", 100);
  const AssetBundleFileInfo b("b", "ffeeddccbbaa99887766554433221100", 300);
  request.AddFileInfo(a);
  EXPECT_EQ(request.totalBytes(), 100u);
  // Adding a file works the total out again.
  request.AddFileInfo(b);
  EXPECT_EQ(request.totalBytes(), 400u);
  ASSERT_EQ(
      Run("onProgress = function(p, loaded, total) log[#log + 1] = p .. ' ' .. loaded .. '/' .. total end"),
      "");
  state.PushGlobal("onProgress");
  const auto progress = lua::Get<lua::LuaFunctionPtr>(state.L(), -1);
  lua_pop(state.L(), 1);
  request.SetCallback(nullptr, progress);
  // 50 of 400 bytes gives 0.125. The 1000 reported for b is cut to its 300, so the sum is 350 and
  // the fraction 0.875.
  request.UpdateProgress(a, 50);
  request.UpdateProgress(a, 50);  // no change: no call
  request.UpdateProgress(AssetBundleFileInfo("c", "00112233445566778899aabbccddeeff", 9), 5);  // not in it
  request.UpdateProgress(b, 1000);  // capped at its size
  EXPECT_EQ(Notes(), "0.125 50/400;0.875 350/400");
  EXPECT_FLOAT_EQ(request.progress, 0.875f);
  // Completion drops the callbacks, so the later update of a, though a real change, adds no third
  // entry.
  request.OnComplete(true);
  EXPECT_FALSE(request.hasCallbacks());
  request.UpdateProgress(a, 100);
  EXPECT_EQ(Text("#log"), "2");
}

// ---- The roads

TEST_F(PatchUpdateTest, PatchRoadAppliesBeforeTheScriptsHearOfIt) {
  // Without a prepared download the update reports failure inside the call, and a manifest load
  // with nothing pending does the same.
  EXPECT_EQ(Run("log = {}; patch:UpdatePatch(note('early'), nil)"), "");
  EXPECT_EQ(Notes(), "early false");
  Run("log = {}; patch:LoadPatchManifest(note('nothing'))");
  EXPECT_EQ(Notes(), "nothing false 0");
  Prepare();
  const std::uint64_t expected = patch->patchUpdateInfo().downloadRequest->totalBytes();
  EXPECT_GT(expected, 0u);
  // The callback questions the manager itself, so the log holds the state as a script finds it
  // inside onComplete.
  ASSERT_EQ(Run(R"(
    patch:UpdatePatch(function(ok)
      note('done')(ok, patch:IsNeedUpdatePatch(), patch:IsPatchUpdateSuccess())
    end, function(p, loaded, total) last = {p, loaded, total} end)
  )"),
            "");
  ASSERT_TRUE(UntilNotes(1));
  // Applied before onComplete: nothing pending any more.
  EXPECT_EQ(Notes(), "done true false false");
  EXPECT_EQ(Text("last[1] .. ' ' .. last[2] .. ' ' .. last[3]"),
            "1 " + std::to_string(expected) + " " + std::to_string(expected));
  EXPECT_EQ(engine::Preferences::GetString("Patch.ConfigSign"), v2().buildInfo.ConfigSign);
  EXPECT_EQ(engine::Preferences::GetInt("Patch.DeleteUnusedFiles"), 1);
  // The next initialisation serves the downloaded copies.
  Initialize();
  EXPECT_EQ(patch->configSign(), v2().buildInfo.ConfigSign);
  EXPECT_NE(patch->GetFileLocalURL("b0").find(data.path().string()), std::string::npos);
  // Going back to the built-in content: all of it is built in.
  Run("log = {}; need = patch:InitializePatch('', true); patch:LoadPatchManifest(note('back'))");
  EXPECT_EQ(Text("need"), "true");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "back true 0");
  // `after` is read in the same chunk, with no tick between: with nothing to fetch, the update
  // completes inside the call and reports no progress.
  Run("log = {}; patch:UpdatePatch(note('done'), note('progress')); after = notes()");
  EXPECT_EQ(Text("after"), "done true");
  EXPECT_EQ(engine::Preferences::GetString("Patch.ConfigSign"), v1().buildInfo.ConfigSign);
}

TEST_F(PatchUpdateTest, ManualApplyKeepsSuccessUntilAFileGoesOrTheFlagChanges) {
  // With manual apply the finished update stays pending, so its success can still be asked for; on
  // the automatic road it reads false after applying.
  Run("patch.applyPatchManually = true");
  Prepare();
  Run("patch:UpdatePatch(note('done'), nil)");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "done true");
  EXPECT_EQ(Text("patch:IsPatchUpdateSuccess()"), "true");
  // The same sign and flag again keep it.
  EXPECT_EQ(Text("patch:InitializePatch('" + v2().buildInfo.ConfigSign + "', false)"), "true");
  EXPECT_EQ(Text("patch:IsPatchUpdateSuccess()"), "true");
  // A stored file deleted: no longer downloaded, and the key says so.
  fs::remove(Stored() / v2().Info("b5").SignedFileName);
  EXPECT_EQ(Text("patch:IsPatchUpdateSuccess()"), "false");
  // The question itself checks the files and stores the answer. The default of -1 tells a missing
  // key from a stored 0.
  EXPECT_EQ(engine::Preferences::GetInt("PatchUpdateInfo.UpdateSuccess", -1), 0);
  // Only the flag differs: needed again, not downloaded.
  Run("patch.applyPatchManually = false");
  EXPECT_EQ(Text("patch:InitializePatch('" + v2().buildInfo.ConfigSign + "', true)"), "true");
  EXPECT_EQ(Text("patch:IsPatchUpdateSuccess()"), "false");
  EXPECT_EQ(Text("patch.applyPatchManually"), "false");
}

TEST_F(PatchUpdateTest, LuaOnlyPatchFetchesOnlyTheLuaBundles) {
  Prepare(true);
  Run("patch:UpdatePatch(note('done'), nil)");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "done true");
  EXPECT_EQ(server->Hits(PathOf("lua_game")), 1);
  // Zero hits, although these bundles differ between the versions and a full patch would fetch
  // them.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(server->Hits(PathOf("b" + std::to_string(i))), 0);
  Initialize();
  EXPECT_TRUE(patch->onlyUpdateLua());
  // The other bundles still resolve in the built-in manifest.
  EXPECT_EQ(patch->GetFileLocalURL("b0").find(data.path().string()), std::string::npos);
  EXPECT_NE(patch->GetFileLocalURL("lua_game").find(data.path().string()), std::string::npos);
}

// Walks through three states: nothing pending, a manifest the server does not have, and a manifest
// held back for manual apply. The current sign may change only at ApplyRemote.
TEST_F(PatchUpdateTest, RemoteRoadKeepsTheCurrentSignWhenTheManifestIsNotObtained) {
  // Nothing pending: (false) at once.
  Run("patch:LoadRemoteManifest(note('none')); after = notes()");
  EXPECT_EQ(Text("after"), "none false");
  Run("log = {}; patch:InitializeRemote('00112233aabbccdd', false); "
      "patch:LoadRemoteManifest(note('missing'))");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "missing false");
  // A failed load must not write the key, or the next start would look for a manifest that was
  // never obtained.
  EXPECT_FALSE(engine::Preferences::HasKey("Patch.RemoteConfigSign"));
  EXPECT_EQ(patch->remoteConfigSign(), v1().buildInfo.RemoteConfigSign);
  // Manual apply: the manifest stays pending and UpdateRemote fetches from it.
  Run("log = {}; patch.applyRemoteManually = true");
  Run("patch:InitializeRemote('" + v2().buildInfo.RemoteConfigSign +
      "', true); patch:LoadRemoteManifest(note('m'))");
  ASSERT_TRUE(UntilNotes(1));
  EXPECT_EQ(Notes(), "m true");
  EXPECT_EQ(patch->remoteConfigSign(), v1().buildInfo.RemoteConfigSign);
  Run("log = {}; patch:UpdateRemote({'remote_far', 'remote_same', 'remote_nowhere'}, note('u'), nil)");
  ASSERT_TRUE(UntilNotes(1));
  // The unknown name does not fail the update, and remote_same is skipped without a request since
  // its bytes are already there.
  EXPECT_EQ(Notes(), "u true");
  EXPECT_EQ(Text("patch:IsRemoteUpdateSuccess()"), "true");
  EXPECT_EQ(server->Hits(PathOf("remote_far")), 1);
  EXPECT_EQ(server->Hits(PathOf("remote_same")), 0);
  Run("patch:ApplyRemote()");
  EXPECT_EQ(engine::Preferences::GetString("Patch.RemoteConfigSign"), v2().buildInfo.RemoteConfigSign);
  EXPECT_TRUE(patch->forceUpdateRemote());
  // Applying uses up the pending update, so its success is no longer reported.
  EXPECT_EQ(Text("patch:IsRemoteUpdateSuccess()"), "false");
}

TEST_F(PatchUpdateTest, RestartReleasesRunningRequestsWithoutCallingThem) {
  Prepare();
  server->SetFault(PathOf("b0"), Fault::GateAfter(1));
  Run("patch:UpdatePatch(note('done'), nil)");
  ASSERT_TRUE(server->WaitUntilHeld(PathOf("b0")));
  // b0 is held halfway through its reply here, so the restart meets a transfer that is really
  // running.
  patch->Restart();
  EXPECT_TRUE(patch->requestList().empty());
  EXPECT_EQ(patch->loadingFileCount(), 0);
  server->OpenGate(PathOf("b0"));
  // The rest of the reply is let go only after the restart; these frames give late bytes the
  // chance to be stored or to reach the callback, and neither may happen.
  engine->RunFrames(30);
  EXPECT_EQ(Notes(), "");
  EXPECT_FALSE(IsStored("b0"));
}

}  // namespace
}  // namespace ZuFramework
