// The client-log uploader against the log-service stub on the virtual clock:
// which files a window sends, the form of one file, failures and their
// stored counts (also across a restart), forced passes with the writer, the
// access token in the query, and the uploader's end at Destroy and quit.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/console.h"
#include "engine/preferences.h"
#include "fixtures/wait.h"
#include "logger_service_test_support.h"
#include "proto/logsrv_api.pb.h"

namespace Zuvanti::Tessel::Logger {
namespace {

namespace fs = std::filesystem;
namespace pb = zuvanti::tessel::proto;
using engine::Preferences;
using fixtures::StubReply;
using testing::kUploadRoute;
using testing::LogFileNames;
using testing::PartText;

// 2024-03-15 UTC.
constexpr std::int64_t kEight = 1710489600000;           // 08:00:00
constexpr std::int64_t kTenLast = 1710500399000;         // 10:59:59
constexpr std::int64_t kHalfPastEleven = 1710502200000;  // 11:30:00
constexpr std::int64_t kHourMs = 3600000;

// Builds the pull reply that opens an upload window, with both ends in UTC epoch milliseconds. The
// ends go in as given, so a test can also pass them swapped.
pb::LogSrvPullRsp Window(std::int64_t start, std::int64_t end) {
  pb::LogSrvPullRsp rsp;
  rsp.mutable_head()->set_code(0);
  rsp.mutable_clientlogcfg()->set_enabled(true);
  rsp.mutable_clientlogcfg()->set_logtimestart(start);
  rsp.mutable_clientlogcfg()->set_logtimeend(end);
  return rsp;
}

// Code 0 accepts the file. The tests use 1 and 2 as refusals, which count as failed attempts
// although the reply itself is well formed.
StubReply ReportReply(int code) {
  pb::LogSrvClientLogReportRsp rsp;
  rsp.mutable_head()->set_code(code);
  return StubReply::Message(rsp);
}

class UploadTest : public testing::UploadServiceTest {
 protected:
  // The service has to be booted first, because AddLoggerPlugin takes the context from the running
  // kit. With the default time, the current hour in file names is 2024031511.
  void Start(std::int64_t baseMs = kHalfPastEleven) {
    BootService(baseMs);
    AddLoggerPlugin();
  }
  // Settle runs frames of zero length until the uploader waits again, so uploads that need no
  // delay are done when this returns. Retries after a wait need Pass.
  void OpenWindow(std::int64_t start, std::int64_t end) {
    auto hook = plugin->OnTesselPullRsp(Window(start, end));
    ASSERT_TRUE(hook.IsCompleted());
    Settle();
  }
  // (UID part, file name) of the uploads from `from` on.
  std::set<std::pair<std::string, std::string>> Sent(std::size_t from = 0) const {
    // A set hides duplicates, so a test that expects each file once has to compare the number of
    // uploads too.
    std::set<std::pair<std::string, std::string>> sent;
    const auto uploads = Uploads();
    for (std::size_t i = from; i < uploads.size(); ++i) {
      const fixtures::StubPart* file = testing::Part(uploads[i], "LogFile");
      sent.emplace(PartText(uploads[i], "UID"), file ? file->fileName : "(no file)");
    }
    return sent;
  }
};

TEST_F(UploadTest, AWindowSendsItsHoursFromEveryPlayerFolderAndLeavesTheRest) {
  Start();
  // A pass that is not forced sends nothing while no player is logged in.
  ctx().OnGamePlayerLogin("u1", Core::TesselExtraParams{{"Platform", "android"}});
  struct Case {
    const char* name;
    std::int64_t start, end;
  };
  // The second row passes the same two ends in reverse and must select the same files.
  const Case cases[] = {{"in order", kEight, kTenLast}, {"swapped ends", kTenLast, kEight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case has sent and deleted some files, so the folder is emptied and filled again to
    // give both cases the same start.
    fs::remove_all(Logs());
    // From 08:00:00 to 10:59:59 the hours 08, 09 and 10 are inside. Hours 07 and 11 are outside,
    // and "notes.qz" has no hour in its name, so these three stay.
    for (const char* name : {"2024031507_01.qz", "2024031508_01.qz", "2024031509_01.qz", "2024031510_03.qz",
                             "2024031511_01.qz", "notes.qz"})
      WriteLogFile("u1", name, std::string("line of ") + name + "\n");
    WriteLogFile("u2", "2024031509_01.qz", "another player\n");
    // This file lies inside the window but has no content: it is deleted without a request.
    WriteLogFile("u2", "2024031508_02.qz", "");
    WriteLogFile("", "2024031509_01.qz", "no owner\n");
    // The stub's list keeps growing over the cases, so each case looks only at uploads from this
    // position on.
    const std::size_t before = Uploads().size();

    OpenWindow(c.start, c.end);
    EXPECT_EQ(Sent(before), (std::set<std::pair<std::string, std::string>>{{"u1", "2024031508_01.qz"},
                                                                           {"u1", "2024031509_01.qz"},
                                                                           {"u1", "2024031510_03.qz"},
                                                                           {"u2", "2024031509_01.qz"}}));
    EXPECT_EQ(Uploads().size() - before, 4u) << "each file once";
    EXPECT_EQ(LogFileNames(Logs() / "u1"),
              (std::vector<std::string>{"2024031507_01.qz", "2024031511_01.qz", "notes.qz"}));
    EXPECT_EQ(LogFileNames(Logs() / "u2"), std::vector<std::string>{}) << "sent, and the empty one deleted";
    EXPECT_EQ(LogFileNames(Logs()), std::vector<std::string>{"2024031509_01.qz"}) << "root files stay";
    EXPECT_EQ(CountContaining("Delete empty log file -> " + (Logs() / "u2" / "2024031508_02.qz").string()),
              1u);
    console.Clear();
  }
}

// Forced passes every 15 s need no player, so each row's sources of
// "Platform" and "Env" can be set up in turn: none, stored, the player's.
TEST_F(UploadTest, TheFormCarriesTheFolderThePlayersFactsTheChecksumAndTheStoredBytes) {
  Start();
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char* folder;
    const char* platform;
    const char* env;
  };
  // The order of the rows matters: a login stores its platform and environment, so the rows
  // without a player come first. A value that was never stored goes out as "unknown", while one
  // stored as empty text stays empty.
  const Row rows[] = {
      {"nothing known", [] {}, "a", "unknown", "unknown"},
      {"stored values",
       [] {
         Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLATFORM, "ios");
         Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_ENV, "");
       },
       "b", "ios", ""},
      {"the player's, for another player's folder",
       [this] {
         // The player is u1 but the folder is u7: the UID part follows the folder, while Platform
         // and Env follow the player who is logged in.
         ctx().OnGamePlayerLogin("u1",
                                 Core::TesselExtraParams{{"Platform", "android"}, {"Environment", "qa"}});
       },
       "u7", "android", "qa"},
  };
  std::string text;
  // The text is far longer than the 32-character key, so the scrambling wraps many times, and each
  // line holds a multi-byte character.
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + " \xE4\xB8\xAD\n";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    row.arrange();
    const fs::path file = WriteLogFile(row.folder, "2024031511_0" + std::to_string(i + 1) + ".qz", text);
    // Read before the upload, because an accepted file is deleted and could not be compared
    // afterwards.
    const std::string stored = fixtures::ReadFile(file);
    // Only the first row asks for the force. It then repeats by itself, so the later rows just let
    // 15 s pass.
    if (i == 0) {
      plugin->ForceUploadAllLogs();
      Settle();
    } else {
      Pass(15);
    }
    ASSERT_EQ(Uploads().size(), i + 1);
    const fixtures::StubRequest upload = Uploads().back();
    EXPECT_EQ(upload.query, "AccessToken=") << "no session: an empty token";
    std::vector<std::string> names;
    for (const auto& part : upload.parts) names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"UID", "Platform", "Env", "FileCheckSum", "LogFile"}));
    EXPECT_EQ(PartText(upload, "UID"), row.folder);
    EXPECT_EQ(PartText(upload, "Platform"), row.platform);
    EXPECT_EQ(PartText(upload, "Env"), row.env);
    // The checksum is the middle half of the 32 MD5 digits, positions 8 to 23 counted from 0,
    // taken over the scrambled bytes and not the plain text.
    EXPECT_EQ(PartText(upload, "FileCheckSum"), testing::Md5Hex(stored).substr(8, 16));
    const fixtures::StubPart* logFile = testing::Part(upload, "LogFile");
    ASSERT_NE(logFile, nullptr);
    EXPECT_EQ(logFile->fileName, file.filename().string());
    EXPECT_EQ(logFile->bytes, stored) << "the stored bytes as they are";
    EXPECT_EQ(testing::Scramble(logFile->bytes), text);
    EXPECT_FALSE(fs::exists(file)) << "accepted: deleted";
  }
  EXPECT_NEAR(UploadTimes()[1] - UploadTimes()[0], 15.0, 1e-6);
  EXPECT_NEAR(UploadTimes()[2] - UploadTimes()[1], 15.0, 1e-6);
}

// Each case has a file of its own hour and a window of that hour only, so
// files kept by earlier cases stay out of later passes.
TEST_F(UploadTest, FailuresAreCountedStoredAndRetriedAfterGrowingWaits) {
  Start();
  ctx().OnGamePlayerLogin("u1");
  struct Case {
    const char* name;
    std::optional<int> stored;
    std::vector<StubReply> replies;
    std::vector<double> gaps;        // between the attempts, in seconds
    std::optional<int> storedAfter;  // none: the file and its count are gone
    std::vector<std::string> lines;  // each written once
  };
  // The session number follows the stored count in steps of three: from nothing, failures 1 and 2
  // are retried and 3 ends the session; from a stored 4, failure 5 prints 2 and failure 6 ends it.
  // A count of 10 stops the file at once. Measured in the one-second frames of Pass, each gap is a
  // second longer than the wait in the log line: 3 s gives 4, 4 s gives 5.
  const Case cases[] = {
      {"three failures in one pass",
       std::nullopt,
       {StubReply::Status(500), ReportReply(1), StubReply::Malformed()},
       {4, 5},
       3,
       {"session retried 1, waitting 3s", "session retried 2, waitting 4s",
        "out of session retry times, skip.."}},
      {"one failure short of the total", 9, {StubReply::Status(500)}, {}, 10, {"total retried 10, skip.."}},
      {"an empty 200 and a failure",
       4,
       {StubReply::Status(200), StubReply::Status(503)},
       {5},
       6,
       {"session retried 2, waitting 4s", "out of session retry times, skip.."}},
      {"a failure, then accepted",
       1,
       {ReportReply(2), ReportReply(0)},
       {5},
       std::nullopt,
       {"session retried 2, waitting 4s", "Delete uploaded log file"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The cases use the hours 08, 07, 06 and 05 of the same day, going back one hour for each
    // index.
    const std::int64_t hourStart = kEight - static_cast<std::int64_t>(i) * kHourMs;
    const std::string name = ZuLogManager::HourString(hourStart) + "_01.qz";
    const fs::path file = WriteLogFile("u1", name, "kept\n");
    // The count and the replies must be in place before the window opens, because the first
    // attempt already runs inside OpenWindow.
    if (c.stored) Preferences::SetInt(FailedCountKey(name), *c.stored);
    stub.Script(kUploadRoute, c.replies);
    const std::size_t before = Uploads().size();
    // A window of one second is enough to select the file of the whole hour.
    OpenWindow(hourStart, hourStart + 1000);
    // The longest case needs 4 + 5 = 9 s. The remaining time would show an attempt that should not
    // happen.
    Pass(20);

    const std::vector<double> times(UploadTimes().begin() + static_cast<long>(before), UploadTimes().end());
    ASSERT_EQ(times.size(), c.gaps.size() + 1);
    for (std::size_t k = 0; k < c.gaps.size(); ++k) EXPECT_NEAR(times[k + 1] - times[k], c.gaps[k], 1e-6);
    if (c.storedAfter) {
      // The default of -1 tells a missing count from a stored 0.
      EXPECT_EQ(Preferences::GetInt(FailedCountKey(name), -1), *c.storedAfter);
      EXPECT_TRUE(fs::exists(file));
    } else {
      EXPECT_FALSE(Preferences::HasKey(FailedCountKey(name)));
      EXPECT_FALSE(fs::exists(file));
    }
    for (const std::string& line : c.lines) EXPECT_EQ(CountContaining(line), 1u) << line;
    // The same log lines occur in several cases, so the console is cleared to keep each count to
    // one case.
    console.Clear();
  }

  // A new process on the same folder reads the stored counts: the file at
  // 10 makes one more attempt and is skipped at 11.
  const std::string atTen = ZuLogManager::HourString(kEight - kHourMs) + "_01.qz";
  Restart(kHalfPastEleven);
  AddLoggerPlugin();
  // Read before the new process makes any attempt, so the 10 can only come from the saved
  // preferences.
  EXPECT_EQ(Preferences::GetInt(FailedCountKey(atTen), -1), 10);
  // The player is not restored by the restart, and without this login the pass would be skipped.
  ctx().OnGamePlayerLogin("u1");
  stub.Script(kUploadRoute, {StubReply::Status(500)});
  const std::size_t before = Uploads().size();
  OpenWindow(kEight - kHourMs, kEight - kHourMs + 1000);
  Pass(10);
  // The limit is tested after a failure and not before sending, which is why a file already at 10
  // still goes out once.
  EXPECT_EQ(Uploads().size() - before, 1u);
  EXPECT_EQ(CountContaining("total retried 11, skip.."), 1u);
}

TEST_F(UploadTest, WithoutAPlayerAPassWaitsForTheForceWhichThenRepeatsEveryFifteenSeconds) {
  // Start is not used here, because the uid has to be stored between the boot and the plugin's
  // creation.
  BootService(kHalfPastEleven);
  // The writer's owner comes from the stored uid: its files go to u1's folder.
  Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID, "u1");
  AddLoggerPlugin();
  plugin->OnStartUp();
  // The writer needs the main thread for the stored uid and for a file name, so some frames have
  // to run before it has a file open.
  Pass(3);
  ASSERT_EQ(manager->writingFileName(), "2024031511_01.qz");
  engine::Console::Log("before the force");

  // The window runs from 10:30 to 12:30 and covers the writer's hour, so it is the missing player
  // that holds the upload back.
  OpenWindow(kHalfPastEleven - kHourMs, kHalfPastEleven + kHourMs);
  Pass(20);
  EXPECT_EQ(CountContaining("player not login"), 2u) << "the first check and the pull reply's";
  EXPECT_EQ(stub.Hits(kUploadRoute), 0);

  // Taken after the quiet 20 s, so the difference below counts only the passes that the force
  // brings.
  const std::size_t checksBefore = CountContaining("checking upload ..");
  plugin->ForceUploadAllLogs();
  // Passes fall at 0, 15 and 30 s; 31 s takes in the third and stops well before a fourth at 45 s.
  Pass(31);
  EXPECT_EQ(CountContaining("checking upload .."), checksBefore + 3) << "now, +15 s, +30 s";
  ASSERT_EQ(Uploads().size(), 1u) << "the ended file once; the open one never";
  const fixtures::StubRequest upload = Uploads()[0];
  EXPECT_EQ(PartText(upload, "UID"), "u1");
  EXPECT_EQ(testing::Part(upload, "LogFile")->fileName, "2024031511_01.qz");
  EXPECT_NE(testing::Scramble(PartText(upload, "LogFile")).find("before the force\n"), std::string::npos);
  // The force makes the writer end its first file and go on in the next number, which frees the
  // first one for upload.
  EXPECT_EQ(manager->writingFileName(), "2024031511_02.qz");
  EXPECT_EQ(LogFileNames(Logs() / "u1"), std::vector<std::string>{"2024031511_02.qz"});
}

TEST_F(UploadTest, TheAccessTokenGoesOutPercentEncoded) {
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  Core::ZuDeviceInfo::SetDeviceIDProvider([] { return std::string("dev-1"); });
  pb::LogSrvLoginRsp login;
  login.mutable_head()->set_code(0);
  login.set_accesstoken("Ab9-_.~+/=&");
  // Both replies are scripted before StartUp, since the login and the first pull are answered from
  // them.
  stub.Script("/login", {StubReply::Message(login)});
  stub.Script("/pull", {StubReply::Message(Window(kHalfPastEleven - kHourMs, kHalfPastEleven))});
  Start();
  ctx().StartUp();
  ctx().OnGamePlayerLogin("u1");
  WriteLogFile("u1", "2024031511_01.qz", "x\n");
  Pass(12);  // the first pull comes after 10 s
  ASSERT_EQ(Uploads().size(), 1u);
  // Letters, digits and "-_.~" stay as they are, while "+", "/", "=" and "&" become %2B, %2F, %3D
  // and %26. A bare "&" would cut the token short in the query.
  EXPECT_EQ(Uploads()[0].query, "AccessToken=Ab9-_.~%2B%2F%3D%26");
  EXPECT_EQ(CountContaining("Ab9-_.~+/=&"), 0u) << "the token is in no line";
}

TEST_F(UploadTest, DestroyEndsAWaitingUploaderAndQuitEndsOneWithAnUploadInFlight) {
  Start();
  // Confirms that the uploader is idle on its triggers, so that Destroy has a wait to end.
  ASSERT_TRUE(manager->isUploaderWaiting());
  manager->Destroy();
  // Settle also accepts an uploader that has ended, so it does not run into its 30 s limit here.
  Settle();
  EXPECT_TRUE(manager->hasUploaderEnded()) << "the wait for a trigger ends with the manager";

  // The first manager is finished after Destroy, so the second half needs a new engine and plugin.
  Restart(kHalfPastEleven);
  AddLoggerPlugin();
  ctx().OnGamePlayerLogin("u1");
  WriteLogFile("u1", "2024031511_01.qz", "x\n");
  // The gate holds back the accepting reply until OpenGate, which keeps the upload in flight while
  // the engine quits.
  stub.Script(kUploadRoute, {ReportReply(0).With(fixtures::Fault::GateAfter(0))});
  // OpenWindow would not do here: its Settle waits until no request is in flight and would fail
  // with the reply held.
  auto hook = plugin->OnTesselPullRsp(Window(kHalfPastEleven - kHourMs, kHalfPastEleven));
  ASSERT_TRUE(engine_->SettleUntil(
      [&] { return stub.WaitUntilHeld(kUploadRoute, 1, std::chrono::milliseconds(1)); }, 10.0));
  std::shared_ptr<ZuLogManager> held = manager;
  engine_->Quit();
  ASSERT_TRUE(fixtures::WaitFor([&] { return held->hasUploaderEnded(); }));
  // Opened only after the uploader has ended, so the accepting reply comes too late to delete the
  // file.
  stub.OpenGate(kUploadRoute);
  EXPECT_EQ(stub.Hits(kUploadRoute), 1) << "no later request";
  EXPECT_TRUE(fs::exists(Logs() / "u1" / "2024031511_01.qz")) << "not accepted: kept";
}

}  // namespace
}  // namespace Zuvanti::Tessel::Logger
