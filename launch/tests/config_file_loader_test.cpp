// ConfigFileLoader against real files and the loopback content server: the
// built-in list, the remote manifest, batches, fall-back, saving, clean-up
// and the plain GET.
#include "launch/config_file_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "lua/lua.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteFile;

struct FileCall {
  int count = 0;
  std::string name;
  std::optional<std::string> data;
  std::optional<bool> fromRemote;
};

struct DoneCall {
  std::optional<bool> ok;
  std::optional<std::string> text;
  int filesBefore = 0;
};

constexpr const char* kRecorder = R"(
files, done = {}, {}
function onFile(...)
  files[#files + 1] = { n = select('#', ...), name = select(1, ...), data = select(2, ...), remote = select(3, ...) }
end
function onDone(ok, text) done[#done + 1] = { ok = ok, text = text, before = #files } end
function onDoneAgain(ok, text) done[#done + 1] = { ok = ok, text = text, before = -1 } end
)";

class ConfigFileLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(
        content.path() / "Config/ConfigManifest.txt",
        R"({"config_md5": "ConfigManifest_b1.json", "A.bytes": "A_b1.bytes", "B.bytes": "B_b1.bytes"})");
    WriteFile(content.path() / "Config/A_b1.bytes", "A built-in");
    WriteFile(content.path() / "Config/B_b1.bytes", "B built-in");
    WriteFile(content.path() / "Config/ConfigManifest_b1.json", R"({"A.bytes": "A_b1.bytes"})");
    server = std::make_unique<fixtures::ContentServer>(serverRoot.path());
    engine = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithPersistentDataPath(data.path()).WithContentPath(content.path()));
    lua = std::make_unique<lua::LuaState>();
    lua->DoString(kRecorder);
    loader = engine::GameObject::Create("Launch")->AddComponent<ConfigFileLoader>();
  }

  void TearDown() override {
    engine.reset();
    lua.reset();
    ConfigFileLoader::ResetForTests();
    GameSettings::ResetForTests();
    engine::Application::ResetForTests();
  }

  void Initialize() {
    engine::RoutineHandle init = loader->Initialize();
    ASSERT_TRUE(engine->TickUntil([&] { return init.IsDone(); }, 5.0));
  }

  void UseServer(const std::string& manifestName) {
    loader->InitializeParams(server->Url("/Config"), manifestName, {}, 10);
  }

  void ServeManifest(const std::string& name, const std::string& json) {
    WriteFile(serverRoot.path() / "Config" / name, json);
  }

  // The server's manifest names "A_r2.bytes" for "A" (served with the given
  // bytes, or missing) and the loader has read it.
  void LoadRemoteManifestForA(const std::optional<std::string>& bytes) {
    ServeManifest("ConfigManifest_r2.json", R"({"A.bytes": "A_r2.bytes"})");
    if (bytes) WriteFile(serverRoot.path() / "Config/A_r2.bytes", *bytes);
    UseServer("ConfigManifest_r2.json");
    LoadManifest();
  }

  lua::LuaFunctionPtr Fn(const char* name) { return lua->GetFunction(name); }

  std::vector<FileCall> Files() {
    std::vector<FileCall> out;
    auto table = lua->GetTable("files");
    for (std::size_t i = 1; i <= table->Length(); ++i) {
      auto row = table->Get<lua::LuaTablePtr>(static_cast<lua_Integer>(i));
      FileCall call;
      call.count = row->Get<int>("n");
      call.name = row->Get<std::optional<std::string>>("name").value_or("");
      call.data = row->Get<std::optional<std::string>>("data");
      call.fromRemote = row->Get<std::optional<bool>>("remote");
      out.push_back(call);
    }
    return out;
  }

  std::vector<DoneCall> Done() {
    std::vector<DoneCall> out;
    auto table = lua->GetTable("done");
    for (std::size_t i = 1; i <= table->Length(); ++i) {
      auto row = table->Get<lua::LuaTablePtr>(static_cast<lua_Integer>(i));
      out.push_back({row->Get<std::optional<bool>>("ok"), row->Get<std::optional<std::string>>("text"),
                     row->Get<int>("before")});
    }
    return out;
  }

  bool WaitDone(std::size_t count) {
    return engine->TickUntil([&] { return Done().size() >= count; }, 5.0);
  }

  // Loads the server's manifest and runs one remote batch to its end.
  void RunRemoteBatch(const std::vector<std::string>& names, bool deleteUnused = true) {
    std::size_t before = Done().size();
    loader->LoadConfigs(names, false, Fn("onDone"), Fn("onFile"), deleteUnused);
    ASSERT_TRUE(WaitDone(before + 1));
  }

  void LoadManifest() {
    std::size_t before = Done().size();
    loader->LoadManifest(Fn("onDone"));
    ASSERT_TRUE(WaitDone(before + 1));
  }

  fs::path Saved(const std::string& name) const { return data.path() / "Config" / name; }

  fixtures::TempFolder content, data, serverRoot;
  std::unique_ptr<fixtures::ContentServer> server;
  std::unique_ptr<lua::LuaState> lua;
  std::unique_ptr<engine::Engine> engine;
  ConfigFileLoader* loader = nullptr;
};

TEST_F(ConfigFileLoaderTest, WakeSetsInstanceAndCreatesPersistentFolder) {
  EXPECT_EQ(ConfigFileLoader::Instance(), loader);
  EXPECT_TRUE(fs::is_directory(data.path() / "Config"));
  EXPECT_EQ(loader->maxLoadingFileCount(), 6);
}

TEST_F(ConfigFileLoaderTest, InitializeReadsTheBuiltInList) {
  Initialize();
  EXPECT_EQ(loader->GetOriginConfig("config_md5"), "ConfigManifest_b1.json");
  EXPECT_EQ(loader->GetOriginConfig("A.bytes"), "A_b1.bytes");
  EXPECT_EQ(loader->GetOriginConfig("C.bytes"), "");
}

TEST_F(ConfigFileLoaderTest, MissingBuiltInListKnowsNoCopiesAndLogsNothing) {
  fs::remove(content.path() / "Config/ConfigManifest.txt");
  engine::ConsoleCapture capture(false);
  Initialize();
  EXPECT_TRUE(loader->originConfigDict().empty());
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0u);
}

TEST_F(ConfigFileLoaderTest, RemoteManifestIsParsedSavedAndThenReadLocally) {
  Initialize();
  ServeManifest("ConfigManifest_r2.json", R"({"A.bytes": "A_r2.bytes", "B.bytes": "B_r2.bytes"})");
  UseServer("ConfigManifest_r2.json");
  LoadManifest();
  auto done = Done();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].ok, true);
  EXPECT_EQ(done[0].text, R"({"A.bytes":"A_r2.bytes","B.bytes":"B_r2.bytes"})");
  EXPECT_EQ(loader->configDict().at("B.bytes"), "B_r2.bytes");
  EXPECT_EQ(fixtures::ReadFile(Saved("ConfigManifest_r2.json")),
            R"({"A.bytes": "A_r2.bytes", "B.bytes": "B_r2.bytes"})");

  LoadManifest();
  EXPECT_EQ(server->Hits("/Config/ConfigManifest_r2.json"), 1);
  EXPECT_EQ(loader->configDict().size(), 2u);
}

TEST_F(ConfigFileLoaderTest, ManifestNamedByTheBuiltInListIsReadFromTheBuiltInCopy) {
  Initialize();
  UseServer("ConfigManifest_b1.json");
  LoadManifest();
  EXPECT_EQ(Done()[0].ok, true);
  EXPECT_EQ(loader->configDict().at("A.bytes"), "A_b1.bytes");
  EXPECT_EQ(server->TotalHits(), 0);
  EXPECT_FALSE(fs::exists(Saved("ConfigManifest_b1.json")));
}

TEST_F(ConfigFileLoaderTest, UnparsableManifestIsNotSavedAndIsFetchedAgain) {
  Initialize();
  ServeManifest("ConfigManifest_bad.json", "{not json");
  UseServer("ConfigManifest_bad.json");
  engine::ConsoleCapture capture(false);
  LoadManifest();
  EXPECT_EQ(Done()[0].ok, true);
  EXPECT_EQ(Done()[0].text, "");
  EXPECT_GE(capture.Count(engine::LogType::Error), 1u);
  EXPECT_FALSE(fs::exists(Saved("ConfigManifest_bad.json")));
  EXPECT_TRUE(loader->configDict().empty());

  LoadManifest();
  EXPECT_EQ(server->Hits("/Config/ConfigManifest_bad.json"), 2);
}

TEST_F(ConfigFileLoaderTest, ManifestWithANonTextMemberDoesNotParse) {
  Initialize();
  ServeManifest("ConfigManifest_num.json", R"({"A.bytes": 5})");
  UseServer("ConfigManifest_num.json");
  engine::ConsoleCapture capture(false);
  LoadManifest();
  EXPECT_EQ(Done()[0].text, "");
  EXPECT_TRUE(loader->configDict().empty());
  EXPECT_FALSE(fs::exists(Saved("ConfigManifest_num.json")));
}

TEST_F(ConfigFileLoaderTest, ManifestFetchErrorReportsFalse) {
  Initialize();
  UseServer("ConfigManifest_missing.json");
  engine::ConsoleCapture capture(false);
  LoadManifest();
  EXPECT_EQ(Done()[0].ok, false);
  EXPECT_EQ(Done()[0].text, "");
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "404"));
}

TEST_F(ConfigFileLoaderTest, ManifestNameThatLeavesTheFolderFallsBackToTheBuiltInCopy) {
  Initialize();
  WriteFile(serverRoot.path() / "evil.json", R"({"A.bytes": "A_evil.bytes"})");
  UseServer("../evil.json");
  engine::ConsoleCapture capture(false);
  LoadManifest();
  EXPECT_EQ(Done()[0].ok, true);
  EXPECT_EQ(loader->configDict().at("A.bytes"), "A_b1.bytes");
  EXPECT_EQ(server->TotalHits(), 0);
  EXPECT_FALSE(fs::exists(data.path() / "evil.json"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "../evil.json"));
}

TEST_F(ConfigFileLoaderTest, BatchReportsFalseWhenANameIsMissingFromTheManifest) {
  Initialize();
  LoadRemoteManifestForA("A remote");
  engine::ConsoleCapture capture(false);
  RunRemoteBatch({"A", "B"});
  auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "A");
  EXPECT_EQ(files[0].data, "A remote");
  EXPECT_EQ(files[0].fromRemote, true);
  EXPECT_EQ(Done().back().ok, false);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "Config not found:  B.bytes"));
}

TEST_F(ConfigFileLoaderTest, FailedServerFetchFallsBackToTheBuiltInCopy) {
  Initialize();
  LoadRemoteManifestForA(std::nullopt);
  engine::ConsoleCapture capture(false);
  RunRemoteBatch({"A"});
  auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].count, 3);
  EXPECT_EQ(files[0].data, "A built-in");
  EXPECT_EQ(files[0].fromRemote, false);
  EXPECT_EQ(Done().back().ok, true);
  EXPECT_TRUE(
      capture.Contains(engine::LogType::Warning, "Download remote config[A_r2.bytes] filed. Error: "));
}

TEST_F(ConfigFileLoaderTest, EmptyServerFileFallsBackToTheBuiltInCopy) {
  Initialize();
  LoadRemoteManifestForA("");
  engine::ConsoleCapture capture(false);
  RunRemoteBatch({"A"});
  EXPECT_EQ(Files()[0].data, "A built-in");
  EXPECT_FALSE(fs::exists(Saved("A_r2.bytes")));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "The remote config is empty:  A_r2.bytes"));
}

TEST_F(ConfigFileLoaderTest, FileNamedAsItsBuiltInCopyIsReadThereAndNotSaved) {
  Initialize();
  ServeManifest("ConfigManifest_r2.json", R"({"A.bytes": "A_b1.bytes"})");
  UseServer("ConfigManifest_r2.json");
  LoadManifest();
  RunRemoteBatch({"A"});
  EXPECT_EQ(Files()[0].data, "A built-in");
  EXPECT_EQ(Files()[0].fromRemote, false);
  EXPECT_FALSE(fs::exists(Saved("A_b1.bytes")));
  EXPECT_EQ(server->Hits("/Config/A_b1.bytes"), 0);
}

TEST_F(ConfigFileLoaderTest, FetchedFileIsSavedAndTheNextBatchReadsItLocally) {
  Initialize();
  LoadRemoteManifestForA(std::string("A\0remote", 8));
  RunRemoteBatch({"A"});
  RunRemoteBatch({"A"});
  auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].fromRemote, true);
  EXPECT_EQ(files[1].fromRemote, false);
  EXPECT_EQ(files[1].data, std::string("A\0remote", 8));
  EXPECT_EQ(fixtures::ReadFile(Saved("A_r2.bytes")), std::string("A\0remote", 8));
  EXPECT_EQ(server->Hits("/Config/A_r2.bytes"), 1);
  // Saved through a temporary file that is gone once the copy is whole.
  std::vector<std::string> inFolder;
  for (const auto& entry : fs::directory_iterator(Saved(""))) inFolder.push_back(entry.path().filename());
  std::sort(inFolder.begin(), inFolder.end());
  EXPECT_EQ(inFolder, (std::vector<std::string>{"A_r2.bytes", "ConfigManifest_r2.json"}));
}

// Names the manifest may give: saved under the plain name, fetched from the
// server under the form-encoded one, found locally the next time.
struct OddName {
  const char* fileName;
  const char* serverPath;
};

class ConfigFileLoaderNameTest : public ConfigFileLoaderTest,
                                 public ::testing::WithParamInterface<OddName> {};

TEST_P(ConfigFileLoaderNameTest, OddFileNameIsSavedAndThenFoundLocally) {
  const OddName odd = GetParam();
  Initialize();
  ServeManifest("ConfigManifest_r2.json", std::string(R"({"A.bytes": ")") + odd.fileName + "\"}");
  WriteFile(serverRoot.path() / ("Config/" + std::string(odd.serverPath)), "odd remote");
  UseServer("ConfigManifest_r2.json");
  LoadManifest();
  RunRemoteBatch({"A"});
  RunRemoteBatch({"A"});
  auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].data, "odd remote");
  EXPECT_EQ(files[0].fromRemote, true);
  EXPECT_EQ(files[1].data, "odd remote");
  EXPECT_EQ(files[1].fromRemote, false);
  EXPECT_TRUE(fs::exists(Saved(odd.fileName)));
  EXPECT_EQ(server->Hits("/Config/" + std::string(odd.serverPath)), 1);
}

INSTANTIATE_TEST_SUITE_P(Names, ConfigFileLoaderNameTest,
                         ::testing::Values(OddName{"A with space_1.bytes", "A+with+space_1.bytes"},
                                           OddName{"A+plus_1.bytes", "A+plus_1.bytes"},
                                           OddName{"A#hash_1.bytes", "A#hash_1.bytes"},
                                           OddName{"A%25_1.bytes", "A%25_1.bytes"}));

TEST_F(ConfigFileLoaderTest, FileNameThatLeavesTheFolderIsRefusedAndTheBuiltInCopyServes) {
  Initialize();
  ServeManifest("ConfigManifest_r2.json", R"({"A.bytes": "../A_r2.bytes", "B.bytes": "sub/B_r2.bytes"})");
  WriteFile(serverRoot.path() / "A_r2.bytes", "escaped");
  UseServer("ConfigManifest_r2.json");
  LoadManifest();
  engine::ConsoleCapture capture(false);
  RunRemoteBatch({"A", "B"});
  auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].data, "A built-in");
  EXPECT_EQ(files[1].data, "B built-in");
  EXPECT_EQ(server->TotalHits(), 1);  // the manifest only
  EXPECT_FALSE(fs::exists(data.path() / "A_r2.bytes"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "../A_r2.bytes"));
}

TEST_F(ConfigFileLoaderTest, UpdateConfigRefusesAFileNameFromTheScriptsThatLeavesTheFolder) {
  Initialize();
  UseServer("ConfigManifest_r2.json");
  WriteFile(serverRoot.path() / "outside.bytes", "escaped");
  engine::ConsoleCapture capture(false);
  loader->UpdateConfig("A.bytes", "../outside.bytes", Fn("onFile"));
  ASSERT_TRUE(engine->TickUntil([&] { return Files().size() == 1; }, 5.0));
  EXPECT_EQ(Files()[0].data, "A built-in");
  EXPECT_EQ(server->TotalHits(), 0);
  EXPECT_FALSE(fs::exists(data.path() / "outside.bytes"));
  EXPECT_EQ(loader->loadingFileCount(), 0);
}

TEST_F(ConfigFileLoaderTest, UpdateConfigFetchesSavesAndCountsTheLoad) {
  Initialize();
  UseServer("ConfigManifest_r2.json");
  WriteFile(serverRoot.path() / "Config/A_r3.bytes", "A newer");
  loader->UpdateConfig("A.bytes", "A_r3.bytes", Fn("onFile"));
  EXPECT_EQ(loader->loadingFileCount(), 1);
  ASSERT_TRUE(engine->TickUntil([&] { return Files().size() == 1; }, 5.0));
  EXPECT_EQ(Files()[0].data, "A newer");
  EXPECT_EQ(Files()[0].fromRemote, true);
  EXPECT_EQ(fixtures::ReadFile(Saved("A_r3.bytes")), "A newer");
  engine->RunFrames(2);
  EXPECT_EQ(loader->loadingFileCount(), 0);
}

TEST_F(ConfigFileLoaderTest, CleanUpDeletesOnlyStaleCopiesOfTheBatch) {
  Initialize();
  ServeManifest("ConfigManifest_r2.json", R"({"A.bytes": "A_r2.bytes", "B.bytes": "B_b1.bytes"})");
  WriteFile(serverRoot.path() / "Config/A_r2.bytes", "A remote");
  for (const char* name : {"A_old.bytes", "B_x_y.bytes", "C_old.bytes", "A.bytes"})
    WriteFile(Saved(name), "x");
  UseServer("ConfigManifest_r2.json");
  LoadManifest();
  engine::ConsoleCapture capture(false);
  RunRemoteBatch({"A", "B"});
  EXPECT_FALSE(fs::exists(Saved("A_old.bytes")));
  EXPECT_TRUE(fs::exists(Saved("B_x_y.bytes")));
  EXPECT_TRUE(fs::exists(Saved("C_old.bytes")));
  EXPECT_TRUE(fs::exists(Saved("A.bytes")));
  EXPECT_TRUE(fs::exists(Saved("A_r2.bytes")));
  EXPECT_TRUE(fs::exists(Saved("ConfigManifest_r2.json")));
  EXPECT_TRUE(capture.Contains(engine::LogType::Log, "DeleteUnusedFiles: A_old.bytes"));
}

TEST_F(ConfigFileLoaderTest, CleanUpIsSkippedWhenNotAsked) {
  Initialize();
  ServeManifest("ConfigManifest_r2.json", R"({"A.bytes": "A_b1.bytes"})");
  WriteFile(Saved("A_old.bytes"), "x");
  UseServer("ConfigManifest_r2.json");
  LoadManifest();
  RunRemoteBatch({"A"}, false);
  EXPECT_TRUE(fs::exists(Saved("A_old.bytes")));
}

TEST_F(ConfigFileLoaderTest, LocalBatchOfTenKeepsAtMostSixLoadsInFlight) {
  std::string list = "{";
  for (int i = 0; i < 10; ++i) {
    std::string name = "N" + std::to_string(i);
    list += (i ? "," : "") + std::string("\"") + name + ".bytes\": \"" + name + "_b1.bytes\"";
    WriteFile(content.path() / "Config" / (name + "_b1.bytes"), name);
  }
  WriteFile(content.path() / "Config/ConfigManifest.txt", list + "}");
  Initialize();
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("N" + std::to_string(i));
  loader->ResetPeakLoadingFileCount();
  loader->LoadConfigs(names, true, Fn("onDone"), Fn("onFile"));
  ASSERT_TRUE(WaitDone(1));
  EXPECT_EQ(loader->peakLoadingFileCount(), 6);
  EXPECT_EQ(Files().size(), 10u);
  EXPECT_EQ(Done()[0].ok, true);
  EXPECT_EQ(Done()[0].filesBefore, 10);
  EXPECT_EQ(loader->loadingFileCount(), 0);
}

TEST_F(ConfigFileLoaderTest, LocalBatchCallsWithTheNameAloneForAnUnknownConfig) {
  Initialize();
  engine::ConsoleCapture capture(false);
  loader->LoadConfigs({"A", "Z"}, true, Fn("onDone"), Fn("onFile"));
  ASSERT_TRUE(WaitDone(1));
  auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  // Z has no copy, so its call comes at once; A's after its read.
  EXPECT_EQ(files[0].name, "Z");
  EXPECT_EQ(files[0].count, 1);
  EXPECT_EQ(files[1].name, "A");
  EXPECT_EQ(files[1].data, "A built-in");
  EXPECT_EQ(Done()[0].ok, true);
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "Config not found:  Z.bytes"));
}

TEST_F(ConfigFileLoaderTest, LocalCopyThatCannotBeReadGivesAnEmptyFile) {
  Initialize();
  fs::remove(content.path() / "Config/B_b1.bytes");
  engine::ConsoleCapture capture(false);
  loader->LoadLocalConfig("B", Fn("onFile"));
  ASSERT_TRUE(engine->TickUntil([&] { return Files().size() == 1; }, 5.0));
  EXPECT_EQ(Files()[0].count, 3);
  EXPECT_EQ(Files()[0].data, "");
  EXPECT_EQ(Files()[0].fromRemote, false);
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "Download local config[B_b1.bytes] filed. Error: "));
}

TEST_F(ConfigFileLoaderTest, SecondBatchSilencesTheFirst) {
  Initialize();
  LoadRemoteManifestForA("A remote");
  server->SetFault("/Config/A_r2.bytes", fixtures::Fault::GateAfter(0));
  loader->LoadConfigs({"A"}, false, Fn("onDoneAgain"), Fn("onFile"));
  ASSERT_TRUE(server->WaitUntilHeld("/Config/A_r2.bytes"));
  loader->LoadConfigs({"B"}, true, Fn("onDone"), Fn("onFile"));
  ASSERT_TRUE(WaitDone(2));
  server->OpenGate("/Config/A_r2.bytes");
  ASSERT_TRUE(engine->TickUntil([&] { return fs::exists(Saved("A_r2.bytes")); }, 5.0));
  engine->RunFrames(3);
  auto done = Done();
  ASSERT_EQ(done.size(), 2u);  // the manifest and the second batch
  EXPECT_NE(done[1].filesBefore, -1);
  for (const auto& f : Files()) EXPECT_EQ(f.name, "B");
}

TEST_F(ConfigFileLoaderTest, RestartReleasesTheBatchCallbacks) {
  Initialize();
  server->SetFault("/Config/A_r2.bytes", fixtures::Fault::GateAfter(0));
  LoadRemoteManifestForA("A remote");
  auto onDone = Fn("onDoneAgain");
  auto onFile = Fn("onFile");
  loader->LoadConfigs({"A"}, false, onDone, onFile);
  ASSERT_TRUE(server->WaitUntilHeld("/Config/A_r2.bytes"));
  loader->Restart();
  EXPECT_TRUE(onDone->IsReleased());
  EXPECT_TRUE(onFile->IsReleased());
  server->OpenGate("/Config/A_r2.bytes");
  engine->TickUntil([&] { return loader->loadingFileCount() <= 0; }, 5.0);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Done().size(), 1u);
  EXPECT_TRUE(fs::exists(Saved("A_r2.bytes")));  // the load itself ran on
}

TEST_F(ConfigFileLoaderTest, SendReportsBytesOrTheError) {
  WriteFile(serverRoot.path() / "plain.bin", std::string("x\0y", 3));
  WriteFile(serverRoot.path() / "empty.bin", "");
  engine::ConsoleCapture capture(false);
  loader->Send(server->Url("/plain.bin"), Fn("onDone"));
  ASSERT_TRUE(WaitDone(1));
  loader->Send(server->Url("/empty.bin"), Fn("onDone"));
  ASSERT_TRUE(WaitDone(2));
  loader->Send("http://127.0.0.1:1/unreachable", Fn("onDone"), 5);
  ASSERT_TRUE(WaitDone(3));
  auto done = Done();
  EXPECT_EQ(done[0].ok, true);
  EXPECT_EQ(done[0].text, std::string("x\0y", 3));
  EXPECT_EQ(done[1].ok, false);
  EXPECT_EQ(done[1].text, "");
  EXPECT_EQ(done[2].ok, false);
  EXPECT_FALSE(done[2].text.value_or("").empty());
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "Send [http://127.0.0.1:1/unreachable] . Error: "));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "The downloadHandler data is empty: "));
}

TEST_F(ConfigFileLoaderTest, CallbackErrorIsCaughtAndTheBatchGoesOn) {
  lua->DoString("function onFileFails(name) error('boom in ' .. name) end");
  Initialize();
  engine::ConsoleCapture capture(false);
  loader->LoadConfigs({"A", "B"}, true, Fn("onDone"), Fn("onFileFails"));
  ASSERT_TRUE(WaitDone(1));
  EXPECT_EQ(Done()[0].ok, true);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "boom in A"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "boom in B"));
}

TEST(ConfigFileLoaderNames, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"A_1.bytes", true}, {"a b+c#d.bytes", true}, {"", false},     {".", false}, {"..", false},
               {"../x", false},     {"a/b", false},          {"a\\b", false}, {"..x", true}};
  for (const auto& c : cases) EXPECT_EQ(ConfigFileLoader::IsPlainFileName(c.name), c.plain) << c.name;
  EXPECT_FALSE(ConfigFileLoader::IsPlainFileName(std::string("a\0b", 3)));
}

TEST(ConfigFileLoaderNames, FormUrlEncoding) {
  EXPECT_EQ(ConfigFileLoader::FormUrlEncode("A b+c#d_1.bytes"), "A+b%2bc%23d_1.bytes");
  EXPECT_EQ(ConfigFileLoader::FormUrlEncode("a-b_c.d!*()~"), "a-b_c.d!*()%7e");
}

}  // namespace
}  // namespace ZuFramework
