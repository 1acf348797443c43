// The scripts' downloads (FileDownloader, TextureDownloader through the
// DownloaderManager) and sends (HTTPRequestSender) through real LuaJIT against
// the loopback content server, on the engine's virtual clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/image_encoding.h"
#include "engine/lua/register.h"
#include "engine/ui/lua/register.h"
#include "engine/ui/sprite.h"
#include "fixtures/content_server.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/temp_folder.h"
#include "launch/downloader_manager.h"
#include "launch/file_downloader.h"
#include "launch/http_request_sender.h"
#include "launch/register.h"
#include "launch/texture_downloader.h"
#include "lua/coroutines.h"
#include "lua/lua.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteFile;

// What the chunks share: downloads by name, their callbacks recorded in order.
constexpr const char* kPrelude = R"(
FD = ZuFramework.FileDownloader
TD = ZuFramework.TextureDownloader
downloads, done, progress = {}, {}, {}
function start(name, d)
  downloads[name] = d
  progress[name] = {}
  d:Download(function(ok) done[#done + 1] = { name = name, ok = ok } end,
             function(p) local list = progress[name] list[#list + 1] = p end)
  return d
end
function doneText()
  local parts = {}
  for _, c in ipairs(done) do parts[#parts + 1] = c.name .. "=" .. tostring(c.ok) end
  return table.concat(parts, ",")
end
)";

class DownloadsTest : public ::testing::Test {
 protected:
  struct CoroutineHost : engine::Component {};

  void SetUp() override {
    server = std::make_unique<fixtures::ContentServer>(serverRoot.path());
    engine = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                  .WithPersistentDataPath(data.path())
                                                  .WithContentPath(content.path())
                                                  .WithVirtualClock(true)
                                                  .WithFps(60));
    object = engine::GameObject::Create("Launch");
    manager = object->AddComponent<DownloaderManager>();
    sender = object->AddComponent<HTTPRequestSender>();
    state.Start();
    engine::RegisterLuaApi(state);
    ui::RegisterLuaApi(state);
    Launch::RegisterLuaApi(state);
    lua::AttachCoroutines(state, object->AddComponent<CoroutineHost>());
    ASSERT_EQ(Run(kPrelude), "");
    ASSERT_EQ(Run("base = '" + server->baseUrl() + "'"), "");
  }

  void TearDown() override {
    server->Stop();
    engine.reset();
    DownloaderManager::ResetForTests();
    HTTPRequestSender::ResetForTests();
    FileDownloader::ResetForTests();
    engine::Application::ResetForTests();
  }

  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state, chunk); }
  std::string Text(const std::string& expression) { return fixtures::LuaText(state, expression); }
  bool Until(const std::string& expression) {
    return engine->TickUntil([&] { return Text(expression) == "true"; }, 10.0);
  }
  void Serve(const std::string& path, const std::string& bytes) {
    WriteFile(serverRoot.path() / path, bytes);
  }
  static ino_t Inode(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  fixtures::TempFolder serverRoot, data, content;
  std::unique_ptr<fixtures::ContentServer> server;
  std::unique_ptr<engine::Engine> engine;
  engine::GameObject* object = nullptr;
  DownloaderManager* manager = nullptr;
  HTTPRequestSender* sender = nullptr;
  fixtures::BindingScripts scripts;
  lua::LuaState state;
};

// ---- Downloads

TEST_F(DownloadsTest, SevenDownloadsRunSixAndTheSeventhStartsBeforeTheFirstCallback) {
  for (int i = 1; i <= 7; ++i) {
    Serve("f" + std::to_string(i), "body " + std::to_string(i));
    server->SetFault("/f" + std::to_string(i), fixtures::Fault::GateAfter(0));
  }
  ASSERT_EQ(Run(R"(
    -- The first one's callback sees whether the seventh had started by then.
    downloads.f1 = FD.New(base .. "/f1", "")
    downloads.f1:Download(function(ok)
      done[#done + 1] = { name = "f1", ok = ok }
      seventhStartedFirst = downloads.f7.connSid > 0
    end, nil)
    for i = 2, 7 do start("f" .. i, FD.New(base .. "/f" .. i, "")) end
  )"),
            "");
  EXPECT_EQ(manager->downloadingList().size(), 6u);
  EXPECT_EQ(manager->waitingQueue().size(), 1u);
  EXPECT_EQ(Text("downloads.f7.connSid"), "0");
  EXPECT_NE(Text("downloads.f6.connSid"), "0");
  ASSERT_TRUE(server->WaitUntilHeld("/f6"));
  EXPECT_EQ(server->Hits("/f7"), 0);

  server->OpenGate("/f1");
  ASSERT_TRUE(Until("#done >= 1"));
  EXPECT_EQ(Text("doneText()"), "f1=true");
  EXPECT_EQ(Text("seventhStartedFirst"), "true");
  EXPECT_EQ(Text("downloads.f1:GetBytes()"), "body 1");
  EXPECT_EQ(manager->downloadingList().size(), 6u);
  EXPECT_TRUE(manager->waitingQueue().empty());
  for (int i = 2; i <= 7; ++i) server->OpenGate("/f" + std::to_string(i));
  ASSERT_TRUE(Until("#done == 7"));
  EXPECT_TRUE(manager->downloadingList().empty());
}

TEST_F(DownloadsTest, RetriesLogEachFailureAndReportOnce) {
  engine::ConsoleCapture capture(false);
  ASSERT_EQ(Run(R"(
    local d = FD.New(base .. "/missing.bin", "")
    d.retryTimes = 2
    start("m", d)
  )"),
            "");
  ASSERT_TRUE(Until("#done == 1"));
  engine->RunFrames(10);
  EXPECT_EQ(Text("doneText()"), "m=false");
  EXPECT_EQ(server->Hits("/missing.bin"), 3);
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 3u);
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "Download file failed. URL: ["));
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "404"));
  // The count of retries is the task's; the download's own numbers stay.
  EXPECT_EQ(Text("downloads.m.retryTimes .. ',' .. downloads.m.maxRetryTimes"), "2,2");
  EXPECT_EQ(Text("downloads.m:GetBytes()"), "nil");
  EXPECT_TRUE(manager->downloadingList().empty());
}

TEST_F(DownloadsTest, ProgressIsReportedFromTheSendFrameUntilDone) {
  Serve("big.bin", std::string(64 * 1024, 'x'));
  server->SetFault("/big.bin", fixtures::Fault::GateAfter(1000));
  ASSERT_EQ(Run("start('b', FD.New(base .. '/big.bin', '')) afterStart = #progress.b"), "");
  EXPECT_EQ(Text("afterStart"), "1");
  EXPECT_EQ(Text("progress.b[1]"), "0");
  ASSERT_TRUE(server->WaitUntilHeld("/big.bin"));
  engine->RunFrames(3);
  server->OpenGate("/big.bin");
  ASSERT_TRUE(Until("#done == 1"));
  const int reports = std::stoi(Text("#progress.b"));
  engine->RunFrames(3);
  EXPECT_EQ(Text("#progress.b"), std::to_string(reports));  // none once done
  EXPECT_GE(reports, 4);
  EXPECT_EQ(
      Text("(function() for i = 2, #progress.b do if progress.b[i] < progress.b[i - 1] or progress.b[i] > 1 "
           "then return false end end return true end)()"),
      "true");
  EXPECT_EQ(Text("#downloads.b:GetBytes()"), "65536");
  // Kept in memory only: nothing was written under the data folder.
  EXPECT_TRUE(fs::is_empty(data.path()));
}

TEST_F(DownloadsTest, SavedCopyIsReadThroughItsFileUrlAndNeverRewritten) {
  engine::ConsoleCapture capture(false);
  Serve("a.bin", std::string("first\0bytes", 11));
  ASSERT_EQ(Run("start('one', FD.New(base .. '/a.bin', 'Cache/Deep/a.bin'))"), "");
  ASSERT_TRUE(Until("#done == 1"));
  const fs::path saved = data.path() / "Cache/Deep/a.bin";
  ASSERT_TRUE(fs::is_regular_file(saved));
  EXPECT_EQ(fixtures::ReadFile(saved), std::string("first\0bytes", 11));
  const ino_t inode = Inode(saved);

  // The server's file changes; the second download reads the saved copy.
  Serve("a.bin", "second");
  ASSERT_EQ(Run("start('two', FD.New(base .. '/a.bin', 'Cache/Deep/a.bin'))"), "");
  ASSERT_TRUE(Until("#done == 2"));
  EXPECT_EQ(Text("doneText()"), "one=true,two=true");
  EXPECT_EQ(Text("downloads.two:GetBytes() == downloads.one:GetBytes()"), "true");
  EXPECT_EQ(server->Hits("/a.bin"), 1);
  EXPECT_EQ(Inode(saved), inode);
  EXPECT_TRUE(capture.Contains(engine::LogType::Log, "Local file from local:  a.bin"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Log, "Download file:  " + server->Url("/a.bin")));
  // No temporary file is left beside the copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(saved.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(DownloadsTest, SavePathsThatLeaveTheDataFolderAreRefusedByNew) {
  struct Case {
    const char* savePath;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"../outside.bin", true}, {"Cache/../../outside.bin", true}, {"/tmp/outside.bin", true}, {".", true},
      {"Cache/..", true},       {"Cache/../inside.bin", false},    {"./Cache/x.bin", false},
  };
  for (const Case& c : cases) {
    const std::string error = Run(std::string("d = nil d = FD.New(base .. '/a.bin', '") + c.savePath +
                                  "') d2 = TD.New('x', '" + c.savePath + "')");
    EXPECT_EQ(!error.empty(), c.refused) << c.savePath << ": " << error;
  }
  EXPECT_NE(Run("FD.New('x', '../../etc/passwd')").find("outside the persistent data folder"),
            std::string::npos);
  // No save path, given as nil or left out, keeps no copy.
  EXPECT_EQ(Run("n1 = FD.New('x', nil) n2 = TD.New('x')"), "");
  EXPECT_EQ(Text("n1:GetBytes() == nil and n2:GetTexture() == nil"), "true");
}

TEST_F(DownloadsTest, ASavedCopyThatCannotBeWrittenStillCompletesOnceWithItsBytes) {
  engine::ConsoleCapture capture(false);
  Serve("a.bin", "payload");
  // A file where the copy's folder would be: the folder cannot be made.
  WriteFile(data.path() / "Blocked", "a file");
  ASSERT_EQ(Run("start('a', FD.New(base .. '/a.bin', 'Blocked/a.bin'))"), "");
  ASSERT_TRUE(Until("#done == 1"));
  engine->RunFrames(5);
  EXPECT_EQ(Text("doneText()"), "a=true");
  EXPECT_EQ(Text("downloads.a:GetBytes()"), "payload");
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "The downloaded file cannot be saved:"));
  EXPECT_TRUE(manager->downloadingList().empty());
  EXPECT_EQ(fixtures::ReadFile(data.path() / "Blocked"), "a file");
}

TEST_F(DownloadsTest, TheTimeOutOfADownloadEndsAStalledRequest) {
  Serve("slow.bin", std::string(4096, 's'));
  server->SetFault("/slow.bin", fixtures::Fault::StallAfter(10));
  ASSERT_EQ(Run("local d = FD.New(base .. '/slow.bin', '') d:SetTimeout(0.5) start('s', d)"), "");
  ASSERT_TRUE(Until("#done == 1"));
  EXPECT_EQ(Text("doneText()"), "s=false");
}

TEST_F(DownloadsTest, TheDefaultTimeOutIsCopiedIntoLaterDownloads) {
  const auto first = std::make_shared<FileDownloader>("http://127.0.0.1:1/a", "");
  EXPECT_EQ(first->timeout(), 15.0f);
  ASSERT_EQ(Run("FD.SetDefaultTimeout(3)"), "");
  const auto second = std::make_shared<FileDownloader>("http://127.0.0.1:1/a", "");
  EXPECT_EQ(first->timeout(), 15.0f);
  EXPECT_EQ(second->timeout(), 3.0f);
}

TEST_F(DownloadsTest, PicturesAreSavedAsJpegOnlyForJpgNamesAndGiveCentredSprites) {
  std::vector<std::uint8_t> rgba(4 * 3 * 4, 0);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 3] = 255;
  Serve("pic.png", engine::EncodePng(4, 3, rgba));
  ASSERT_EQ(Run(R"(
    start("jpg", TD.New(base .. "/pic.png", "Pics/a.jpg.bytes"))
    start("png", TD.New(base .. "/pic.png", "Pics/b.png"))
    start("bare", TD.New(base .. "/pic.png", "Pics/c"))
    start("bytes", TD.New(base .. "/pic.png", "Pics/d.bytes"))
  )"),
            "");
  ASSERT_TRUE(Until("#done == 4"));
  const auto head = [&](const char* name) {
    return fixtures::ReadFile(data.path() / "Pics" / name).substr(0, 4);
  };
  EXPECT_EQ(head("a.jpg.bytes").substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(head("b.png"), "\x89PNG");
  EXPECT_EQ(head("c"), "\x89PNG");
  EXPECT_EQ(head("d.bytes"), "\x89PNG");
  EXPECT_EQ(Text("downloads.png:GetTexture().width .. 'x' .. downloads.png:GetTexture().height"), "4x3");
  EXPECT_EQ(Text("downloads.png:GetBytes()"), "nil");
  ASSERT_EQ(Run("s1 = downloads.png:GetSprite() s2 = downloads.png:GetSprite()"), "");
  EXPECT_EQ(Text("s1 ~= s2"), "true");
  const std::shared_ptr<ui::Sprite> sprite = fixtures::LuaGlobal<std::shared_ptr<ui::Sprite>>(state, "s1");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().width, 4);
  EXPECT_EQ(sprite->rect().height, 3);
  EXPECT_EQ(sprite->pivot().x, 0.5f);
  EXPECT_EQ(sprite->pivot().y, 0.5f);

  // The saved copy is read back (and decoded) without the server.
  ASSERT_EQ(Run("start('again', TD.New(base .. '/pic.png', 'Pics/b.png'))"), "");
  ASSERT_TRUE(Until("#done == 5"));
  EXPECT_EQ(server->Hits("/pic.png"), 4);
  EXPECT_EQ(Text("downloads.again:GetTexture().width"), "4");
  ASSERT_EQ(Run("downloads.again:Destroy()"), "");
  EXPECT_EQ(Text("downloads.again:GetTexture()"), "nil");
  EXPECT_EQ(Text("downloads.again:GetSprite()"), "nil");
}

TEST_F(DownloadsTest, ARestartDropsWaitingDownloadsWhileRunningOnesCallBack) {
  for (int i = 1; i <= 8; ++i) {
    Serve("r" + std::to_string(i), "r");
    server->SetFault("/r" + std::to_string(i), fixtures::Fault::GateAfter(0));
  }
  ASSERT_EQ(Run("for i = 1, 8 do start('r' .. i, FD.New(base .. '/r' .. i, '')) end"), "");
  ASSERT_TRUE(server->WaitUntilHeld("/r6"));
  manager->Restart();
  EXPECT_TRUE(manager->waitingQueue().empty());
  EXPECT_TRUE(manager->downloadingList().empty());
  for (int i = 1; i <= 8; ++i) server->OpenGate("/r" + std::to_string(i));
  ASSERT_TRUE(Until("#done == 6"));
  engine->RunFrames(30);
  EXPECT_EQ(Text("#done"), "6");
  EXPECT_EQ(server->Hits("/r7") + server->Hits("/r8"), 0);
  EXPECT_EQ(Text("downloads.r7.connSid"), "0");
}

TEST_F(DownloadsTest, AScriptRunsTheDownloadTaskItselfAndWaitsForIt) {
  Serve("t.bin", "task");
  ASSERT_EQ(Run(R"(
    coroutine.start(function()
      local d = FD.New(base .. "/t.bin", "")
      finished = coroutine.waitfor(d:DownloadInCoroutine(0))
      bytes = d:GetBytes()
    end)
  )"),
            "");
  ASSERT_TRUE(Until("bytes ~= nil"));
  EXPECT_EQ(Text("finished"), "true");
  EXPECT_EQ(Text("bytes"), "task");
}

// ---- Sends

constexpr const char* kSendRecorder = R"(
sender = ZuFramework.HTTPRequestSender.Instance
replies = {}
sender:Initialize(function(i, body) replies[#replies + 1] = "ok " .. i .. " " .. body end,
                  function(i, err) replies[#replies + 1] = "error " .. i .. " " .. err end)
)";

TEST_F(DownloadsTest, SendsPostTheBodyAndEveryPairOfHeaders) {
  Serve("api", "reply");
  ASSERT_EQ(Run(kSendRecorder), "");
  ASSERT_EQ(Run(R"(
    sender:Send(base .. "/api", {"X-One", "1", "X-Two", "two", "X-Odd"}, "body\0bytes", 10, 3, 99, 0)
    sender:Send(base .. "/api", nil, nil, 0, 4, 0, 0)
  )"),
            "");
  ASSERT_TRUE(Until("#replies == 2"));
  EXPECT_EQ(Text("table.concat(replies, ';')"), "ok 3 reply;ok 4 reply");
  const std::vector<fixtures::ReceivedRequest> got = server->Received("/api");
  ASSERT_EQ(got.size(), 2u);
  const fixtures::ReceivedRequest& withBody = got[0].body.empty() ? got[1] : got[0];
  const fixtures::ReceivedRequest& empty = got[0].body.empty() ? got[0] : got[1];
  EXPECT_EQ(withBody.method, "POST");
  EXPECT_EQ(withBody.body, std::string("body\0bytes", 10));
  EXPECT_EQ(withBody.Header("X-One").value_or(""), "1");
  EXPECT_EQ(withBody.Header("X-Two").value_or(""), "two");
  EXPECT_FALSE(withBody.Header("X-Odd").has_value());
  EXPECT_EQ(empty.method, "POST");
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(empty.Header("X-One").has_value());
}

TEST_F(DownloadsTest, RepliesCallBackInTheOrderTheyArrive) {
  Serve("seven", "7");
  Serve("eight", "8");
  server->SetFault("/seven", fixtures::Fault::GateAfter(0));
  server->SetFault("/eight", fixtures::Fault::GateAfter(0));
  ASSERT_EQ(Run(kSendRecorder), "");
  ASSERT_EQ(Run("sender:Send(base .. '/seven', {}, 'a', 10, 7, 0, 0) sender:Send(base .. '/eight', {}, 'b', "
                "10, 8, 0, 0)"),
            "");
  ASSERT_TRUE(server->WaitUntilHeld("/seven"));
  ASSERT_TRUE(server->WaitUntilHeld("/eight"));
  server->OpenGate("/eight");
  ASSERT_TRUE(Until("#replies == 1"));
  server->OpenGate("/seven");
  ASSERT_TRUE(Until("#replies == 2"));
  EXPECT_EQ(Text("table.concat(replies, ';')"), "ok 8 8;ok 7 7");
}

TEST_F(DownloadsTest, FailuresReachOnErrorWithTheirIndex) {
  Serve("broken", "oops");
  server->SetFault("/broken", fixtures::Fault::Status(500));
  ASSERT_EQ(Run(kSendRecorder), "");
  // A header that would end its line and start another one is refused: the
  // send fails without a byte on the wire.
  ASSERT_EQ(Run(R"(
    sender:Send(base .. "/api", {"X-Bad", "a\r\nX-Injected: 1"}, "x", 10, 2, 0, 0)
    sender:Send(base .. "/api", {"X-Bad\n", "a"}, "x", 10, 3, 0, 0)
    sender:Send(base .. "/api", {"X-Fine", "1", "X-Nul", "a\0b"}, "x", 10, 4, 0, 0)
  )"),
            "");
  ASSERT_TRUE(Until("#replies == 3"));
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(Text("replies[" + std::to_string(i) + "]:match('^error %d')"),
              "error " + std::to_string(i + 1));
  EXPECT_NE(Text("replies[1]").find("Refused request header"), std::string::npos);
  EXPECT_EQ(server->Hits("/api"), 0);

  ASSERT_EQ(Run("sender:Send(base .. '/broken', nil, 'x', 10, 1, 0, 0)"), "");
  ASSERT_TRUE(Until("#replies == 4"));
  EXPECT_EQ(Text("replies[4]:sub(1, 8)"), "error 1 ");
  EXPECT_NE(Text("replies[4]").find("500"), std::string::npos);
}

TEST_F(DownloadsTest, ARestartAbortsSendsInFlightWithoutCallbacks) {
  Serve("held", "late");
  server->SetFault("/held", fixtures::Fault::GateAfter(0));
  ASSERT_EQ(Run(kSendRecorder), "");
  ASSERT_EQ(Run("sender:Send(base .. '/held', nil, 'x', 10, 1, 0, 0)"), "");
  ASSERT_TRUE(server->WaitUntilHeld("/held"));
  sender->Restart();
  EXPECT_TRUE(server->WaitForClientClose("/held"));
  server->OpenGate("/held");
  engine->RunFrames(30);
  EXPECT_EQ(Text("#replies"), "0");

  // After the restart the scripts register again and sends answer as before.
  ASSERT_EQ(Run(kSendRecorder), "");
  ASSERT_EQ(Run("sender:Send(base .. '/held', nil, 'x', 10, 2, 0, 0)"), "");
  ASSERT_TRUE(Until("#replies == 1"));
  EXPECT_EQ(Text("replies[1]"), "ok 2 late");
}

TEST_F(DownloadsTest, ASendWithoutCallbacksIsSkipped) {
  Serve("api", "reply");
  ASSERT_EQ(Run("ZuFramework.HTTPRequestSender.Instance:Send(base .. '/api', nil, nil, 0, 1, 0, 0)"), "");
  ASSERT_TRUE(engine->TickUntil([&] { return server->Hits("/api") == 1; }, 10.0));
  engine->RunFrames(10);
  EXPECT_EQ(Text("ZuFramework.HTTPRequestSender.Instance ~= nil"), "true");
}

}  // namespace
}  // namespace ZuFramework
