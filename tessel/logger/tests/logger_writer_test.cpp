// The client-log file writer in a temporary data folder, with the kit's UTC
// clock following the engine's virtual clock: file contents, when a write is
// due, how files end and where they go, start-up clean-up, the hour's last
// index, names and folders it must not touch, and quit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/preferences.h"
#include "fixtures/wait.h"
#include "logger_test_support.h"
#include "tessel/logger/zu_log_file_stream.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_plugin.h"

namespace Zuvanti::Tessel::Logger {
namespace {

using engine::Console;
using testing::LogFileNames;
using testing::ReadDescrambled;
namespace fs = std::filesystem;

constexpr double kDt = 0.1;                             // ten frames a second
constexpr std::int64_t kHalfPastEight = 1710491400000;  // 2024-03-15 08:30:00 UTC

// The text of a file without the kit's own lines (they carry "[Tessel]").
std::string OwnLines(const fs::path& file) {
  // Splitting by line lets one kit line be dropped from between two engine lines. The line break
  // stays with its line, so the result can be compared byte for byte, and a last line without a
  // break is kept as well.
  const std::string all = ReadDescrambled(file);
  std::string own;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    end = end == std::string::npos ? all.size() : end + 1;
    const std::string line = all.substr(start, end - start);
    if (line.find("[Tessel]") == std::string::npos) own += line;
    start = end;
  }
  return own;
}

// Fixture that drives the writer frame by frame. Virtual time moves only in engine.Tick, and each
// helper that ticks or flushes then waits for the writer to go idle, so a test reads the files and
// the manager while no write is in progress.
class WriterTest : public testing::LoggerTest {
 protected:
  // Boots the kit on the virtual clock from `baseMs`, adds the plugin after
  // the first frame (so it is initialised at once), starts the writer and steps
  // until the writer has opened its first file (with `firstFile`).
  void StartWriter(std::int64_t baseMs, Core::ZuLogLevel level = Core::ZuLogLevel::ERROR,
                   bool firstFile = true) {
    WriteKey();
    BootKit();
    Core::ZuLogger::SetLevel(level);  // ERROR: the files hold only the tests' lines
    // The base is set before the clock is installed, so the kit's first reading through
    // EngineUtcClock already starts from baseMs.
    testing::g_clockBaseMs = baseMs;
    Core::ZuTimeUtils::SetUtcClock(&testing::EngineUtcClock);
    engine.Tick(kDt);
    ctx = Core::TesselContext::Instance();
    plugin = ctx->AddPlugin<ZuLoggerPlugin>();
    // ASSERT_* leaves the function with a plain return, which is why the helpers that use it
    // return void.
    ASSERT_NE(plugin, nullptr);
    manager = plugin->logManager();
    ASSERT_NE(manager, nullptr);
    plugin->OnStartUp();  // the writer alone: the session worker's lines would reach the files
    Settle();
    // A test that expects the first file to be held back passes false and does its own waiting;
    // the default limit of 100 frames covers only ten virtual seconds.
    if (firstFile) ASSERT_TRUE(StepUntil([&] { return !manager->writingFileName().empty(); }));
  }
  // Until the writer waits again (or has ended): what it does between two
  // waits runs on pool threads.
  void Settle() {
    // This waits in real time without ticking, so however long the pool threads take, the virtual
    // clock stands still and the times in the tests stay exact.
    ASSERT_TRUE(fixtures::WaitFor([&] { return manager->isWriterWaiting() || manager->hasWriterEnded(); }))
        << "the writer is busy; it writes " << manager->writingFileName();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine.Tick(kDt);
      Settle();
    }
  }
  // The 0.5 rounds to the nearest frame. 0.1 has no exact binary form, so a quotient can land just
  // below a whole number: 0.3 / 0.1 gives slightly less than 3, which the cast alone would cut to
  // 2 frames.
  void RunFor(double seconds) { Step(static_cast<int>(seconds / kDt + 0.5)); }
  // The condition is tested before the first step, so one that already holds costs no virtual
  // time. It is evaluated again for the return value, so it must tolerate being called repeatedly
  // at the same moment.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 100) {
    for (int i = 0; i < maxFrames && !condition(); ++i) Step();
    return condition();
  }
  bool StepUntilWriting(const std::string& name) {
    return StepUntil([&] { return manager->writingFileName() == name; });
  }
  // No frame is ticked here, so a flush leaves the virtual time unchanged and cannot push a test
  // over an hour boundary.
  void Flush() {
    manager->FlushToFile();
    Settle();
  }

  Core::TesselContext* ctx = nullptr;
  std::shared_ptr<ZuLoggerPlugin> plugin;
  // Shared ownership keeps the manager readable after engine.Quit(), which the quit test relies
  // on.
  std::shared_ptr<ZuLogManager> manager;
};

TEST_F(WriterTest, AFileDescramblesToExactlyTheLoggedLines) {
  StartWriter(kHalfPastEight);
  // a, é, 中 and an emoji: 1 + 2 + 3 + 4 bytes, so the 16 KiB chunk ends
  // inside a character and must move back to its start.
  std::string wide;
  // Each round adds 10 bytes, 20,000 in all. After 1,638 rounds (16,380 bytes) come a and é, so 中
  // starts at offset 16,383 and a cut at 16,384 would split it; the first piece therefore ends at
  // 16,383.
  for (int i = 0; i < 2000; ++i) wide += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  Console::Log("first line");
  Console::Log(wide);
  // An error carries its stack trace into the file on the lines after the message, with one
  // closing line break; the warning below is expected to leave its message alone.
  Console::Write(engine::LogType::Error, "upload failed", "at Upload()\nat Run()");
  Console::Warning("\xE4\xB8\xAD\xE6\x96\x87");
  Flush();
  EXPECT_EQ(ReadDescrambled(Logs() / "2024031508_01.qz"),
            "first line\n" + wide + "\nupload failed\nat Upload()\nat Run()\n\xE4\xB8\xAD\xE6\x96\x87\n");
  EXPECT_EQ(manager->writingFileName(), "2024031508_01.qz");
}

TEST_F(WriterTest, FiftyQueuedEntriesOrAFlushMakeAWrite) {
  StartWriter(kHalfPastEight);
  const fs::path file = Logs() / "2024031508_01.qz";
  std::string expected;
  // 49 entries stay one short of the count that makes a write due.
  for (int i = 1; i <= 49; ++i) {
    Console::Log("entry " + std::to_string(i));
    expected += "entry " + std::to_string(i) + "\n";
  }
  RunFor(3.0);
  // StartWriter has already waited for this file to be opened, so a size of 0 means that nothing
  // was written, not that the file is missing.
  EXPECT_EQ(fs::file_size(file), 0u) << "49 entries are not yet due";
  Console::Log("entry 50");
  expected += "entry 50\n";
  // Logging the 50th entry only queues it. The write comes from a check the writer makes later, so
  // frames have to pass first.
  RunFor(1.0);
  EXPECT_EQ(ReadDescrambled(file), expected) << "the 50th makes the next check write";
  Console::Log("alone");
  Flush();
  // The whole file is compared, not just its end: the second write has to carry on at the key
  // position where the first one stopped, or the added line would not descramble.
  EXPECT_EQ(ReadDescrambled(file), expected + "alone\n") << "a flush writes even one entry";
}

// One writer through the ways a file ends, at the kit's default level; the
// kit's own lines in the files are left out of the comparisons.
TEST_F(WriterTest, FilesEndByHourSizePlayerAndRequest) {
  // The clock starts at 08:59:58, so the 2.5 seconds run below cross the hour. WARN instead of
  // ERROR lets out the kit's own messages, which this test counts.
  StartWriter(testing::kJustBeforeNine, Core::ZuLogLevel::WARN);
  Console::Log("a");
  Flush();
  EXPECT_EQ(OwnLines(Logs() / "2024031508_01.qz"), "a\n") << "no owner yet: the root";

  RunFor(2.5);  // 09:00:00.5
  // This entry arrives after nine while the 08 file is still open. The file takes it and ends only
  // then, so an hour's file can hold lines from just past its hour.
  Console::Log("b");
  Flush();
  ASSERT_TRUE(StepUntilWriting("2024031509_01.qz"));
  EXPECT_EQ(OwnLines(Logs() / "2024031508_01.qz"), "a\nb\n") << "the next hour's entry is written whole";
  EXPECT_EQ(CountContaining("stop writing due to out of time span"), 1u);

  const std::string big(100000, 'x');
  // Each entry is 100,000 bytes plus a line break. Eleven make 1,100,011 bytes, just over the
  // 1,048,576 limit, while ten would make 1,000,010 and stay under it. All eleven land in one
  // file, so an entry is not split between files.
  for (int i = 0; i < 11; ++i) Console::Log(big);
  RunFor(1.0);
  ASSERT_TRUE(StepUntilWriting("2024031509_02.qz"));
  EXPECT_GE(fs::file_size(Logs() / "2024031509_01.qz"), 1048576u);
  EXPECT_EQ(OwnLines(Logs() / "2024031509_01.qz").size(), 11u * 100001u);
  EXPECT_EQ(CountContaining("stop writing due to out of file size limit"), 1u);

  Console::Log("c");
  Flush();
  ctx->OnGamePlayerLogin("u1", Core::TesselExtraParams{{"Platform", "android"}});
  ASSERT_TRUE(StepUntilWriting("2024031509_03.qz"));
  // Only the file that was open at the login moves. The two that had ended before it stay in the
  // root.
  EXPECT_EQ(LogFileNames(Logs()), (std::vector<std::string>{"2024031508_01.qz", "2024031509_01.qz"}));
  EXPECT_EQ(OwnLines(Logs() / "u1" / "2024031509_02.qz"), "c\n") << "the open ownerless file moves to u1";
  EXPECT_TRUE(fs::exists(Logs() / "u1" / "2024031509_03.qz"));

  Console::Log("d");
  Flush();
  ctx->OnGamePlayerLogin("u2");
  // The index goes on from 03 to 04 although u2's folder is new: the counter belongs to the hour,
  // not to the folder or the player.
  ASSERT_TRUE(StepUntilWriting("2024031509_04.qz"));
  EXPECT_EQ(OwnLines(Logs() / "u1" / "2024031509_03.qz"), "d\n") << "u1's file ends in u1's folder";
  EXPECT_TRUE(fs::exists(Logs() / "u2" / "2024031509_04.qz"));

  Console::Log("e");
  Flush();
  ctx->OnGamePlayerLogout();
  // The trigger makes the writer open another file after the logout, and the folder of that file
  // shows which owner still applies.
  manager->forceWriteToNewFileTrigger.Set();
  ASSERT_TRUE(StepUntilWriting("2024031509_05.qz"));
  EXPECT_EQ(OwnLines(Logs() / "u2" / "2024031509_04.qz"), "e\n");
  EXPECT_EQ(CountContaining("stop writing due to force writing new file requested"), 1u);

  manager->forceWriteToNewFileTrigger.Set();  // nothing written to _05 yet
  // Removing the empty _05 does not give its index back, so the next file is _06 and a number is
  // missing from the folder.
  ASSERT_TRUE(StepUntilWriting("2024031509_06.qz"));
  EXPECT_EQ(LogFileNames(Logs() / "u2"), (std::vector<std::string>{"2024031509_04.qz", "2024031509_06.qz"}))
      << "a logout keeps the owner; the empty file is gone";
  EXPECT_EQ(CountContaining("Delete"), 0u) << "an empty file at its end goes without a line";
}

TEST_F(WriterTest, StartUpCleansUpAndMovesRootFilesToTheKnownOwner) {
  // Paths are relative to the logs folder, and the clock will stand at 2024-03-15 08:30. The
  // 2024030708 file is then eight days old and the 2024031407 ones about a day. u9 is not the
  // current owner, so the clean-up has to reach other players' folders too.
  const std::vector<std::pair<fs::path, std::string>> files = {
      {"u9/2024030708_01.qz", "older than seven days"},
      {"u9/2024031407_01.qz", "recent"},
      {"u9/2024031407_02.qz", ""},
      {"u9/notes.qz", "not a log name"},
      {"u9/blank.qz", ""},
      {"u9/readme.txt", ""},
      {"2024031408_01.qz", "root one"},
      {"2024031408_02.qz", "root two"},
      {"u1/2024031408_02.qz", "already there"},
  };
  for (const auto& [name, content] : files) fixtures::WriteFile(Logs() / name, content);
  // No login happens in this test; the stored uid alone has to give the writer its owner at
  // start-up.
  engine::Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID, "u1");
  // The key ends in the bare file name without its folder, in the form DeleteLogFileForReason
  // builds.
  const std::string countKey =
      std::string(ZuLoggerConfig::PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT) + "2024030708_01.qz";
  engine::Preferences::SetInt(countKey, 4);

  StartWriter(kHalfPastEight, Core::ZuLogLevel::WARN);
  EXPECT_EQ(manager->writingFileName(), "2024031508_01.qz");
  EXPECT_EQ(LogFileNames(Logs() / "u9"), (std::vector<std::string>{"2024031407_01.qz", "notes.qz"}));
  EXPECT_TRUE(fs::exists(Logs() / "u9" / "readme.txt"));
  EXPECT_FALSE(engine::Preferences::HasKey(countKey)) << "a deleted file's upload count goes with it";
  EXPECT_EQ(LogFileNames(Logs()), std::vector<std::string>{});
  EXPECT_EQ(fixtures::ReadFile(Logs() / "u1" / "2024031408_01.qz"), "root one");
  EXPECT_EQ(fixtures::ReadFile(Logs() / "u1" / "2024031408_02.qz"), "already there");
  EXPECT_EQ(fixtures::ReadFile(Logs() / "u1" / "2024031408_03.qz"), "root two")
      << "a taken name: the next index";
  EXPECT_TRUE(fs::exists(Logs() / "u1" / "2024031508_01.qz")) << "the stored uid owns the new file";
  EXPECT_EQ(CountContaining("Delete expired log file -> "), 1u);
  // The two are u9's 2024031407_02.qz and blank.qz. An empty file goes whatever its name, but
  // readme.txt stays because only .qz files are looked at.
  EXPECT_EQ(CountContaining("Delete empty log file -> "), 2u);
  EXPECT_EQ(CountContaining("Move log file: "), 2u);
}

TEST_F(WriterTest, TheHundredAndFirstNameWaitsUntilTheHourChanges) {
  // With this hour and index 100 stored, the next name drawn is number 101.
  engine::Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN, "2024031508");
  engine::Preferences::SetInt(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN_INDEX, 100);
  // Names are drawn at about 08:59:35, :45 and :55, using up 101 to 103. The fourth draw falls
  // after nine, where the index starts again at 1. No file opens before that, hence the false.
  StartWriter(testing::kJustBeforeNine - 23000, Core::ZuLogLevel::ERROR, false);  // 08:59:35
  std::vector<int> indexes;
  const bool named = StepUntil(
      [&] {
        const int index = engine::Preferences::GetInt(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN_INDEX);
        // The condition runs at least once per frame, so an index is recorded only when it differs
        // from the last one seen.
        if (indexes.empty() || indexes.back() != index) indexes.push_back(index);
        return !manager->writingFileName().empty();
      },
      400);
  ASSERT_TRUE(named);
  EXPECT_EQ(indexes, (std::vector<int>{100, 101, 102, 103, 1})) << "one name every 10 s, each using an index";
  EXPECT_EQ(manager->writingFileName(), "2024031509_01.qz");
  EXPECT_EQ(LogFileNames(Logs()), std::vector<std::string>{"2024031509_01.qz"});
}

TEST_F(WriterTest, ANameLeftFromBeforeAPreferencesWipeIsNotTruncated) {
  // With no hour stored in the preferences, the numbering starts at 1 and meets this file's name.
  // CreateNew then returns null and the writer has to go on to the next index.
  fixtures::WriteFile(Logs() / "2024031508_01.qz", "bytes of an earlier launch");
  StartWriter(kHalfPastEight);
  ASSERT_TRUE(StepUntilWriting("2024031508_02.qz"));
  Console::Log("new");
  Flush();
  EXPECT_EQ(fixtures::ReadFile(Logs() / "2024031508_01.qz"), "bytes of an earlier launch");
  EXPECT_EQ(ReadDescrambled(Logs() / "2024031508_02.qz"), "new\n");
}

TEST_F(WriterTest, AUidThatIsNoFolderNameWritesInsideLogsWithoutAnOwner) {
  StartWriter(kHalfPastEight, Core::ZuLogLevel::WARN);
  ctx->OnGamePlayerLogin("../x");
  Settle();
  // A fresh file makes the writer choose a folder again while the unusable uid is the current one.
  manager->forceWriteToNewFileTrigger.Set();
  ASSERT_TRUE(StepUntilWriting("2024031508_02.qz"));
  Console::Log("still logged");
  Flush();
  EXPECT_EQ(OwnLines(Logs() / "2024031508_02.qz"), "still logged\n");
  // Joined to the logs folder, "../x" would lead to this path, one level above it.
  EXPECT_FALSE(fs::exists(temp.path() / "data" / "x"));
  for (const auto& entry : fs::recursive_directory_iterator(temp.path() / "data")) {
    if (entry.path().extension() == ".qz") EXPECT_EQ(entry.path().parent_path(), Logs()) << entry.path();
  }
  EXPECT_EQ(CountContaining("cannot name a log folder"), 1u) << "one warning for the uid";
}

TEST_F(WriterTest, QuitKeepsTheLastLines) {
  StartWriter(kHalfPastEight);
  std::string expected;
  // Ten entries are below the fifty that make a write due and nothing flushes them, so only the
  // quit can bring them into the file.
  for (int i = 0; i < 10; ++i) {
    Console::Log("last " + std::to_string(i));
    expected += "last " + std::to_string(i) + "\n";
  }
  engine.Quit();
  EXPECT_TRUE(manager->hasWriterEnded());
  EXPECT_EQ(ReadDescrambled(Logs() / "2024031508_01.qz"), expected);
}

// ---- The writer's helpers on their own.

TEST(LogFileNames, ParseAcceptsTenDigitsAnUnderscoreAndAnIndex) {
  // One row per name: whether it is accepted, and the two numbers expected back, which are 0 for a
  // refused name.
  struct Case {
    const char* name;
    bool accepted;
    std::int64_t hour;
    std::int32_t index;
  };
  const Case cases[] = {
      {"2024031508_07.qz", true, 2024031508, 7},
      {"2024031508_100.qz", true, 2024031508, 100},
      {"x2024031508_3_y.qz", true, 2024031508, 3},
      {"2024031508_99999999999.qz", true, 2024031508, 0},  // an index that does not fit gives 0
      {"202403150_07.qz", false, 0, 0},
      {"notes.qz", false, 0, 0},
      {"2024031508-07.qz", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the parser sets both outputs to 0 itself when it refuses a name.
    std::int64_t hour = -1;
    std::int32_t index = -1;
    EXPECT_EQ(ZuLogManager::ParseLoggerFileName(c.name, hour, index), c.accepted) << c.name;
    EXPECT_EQ(hour, c.hour) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  EXPECT_EQ(ZuLogManager::FormatLogFileName("2024031508", 7), "2024031508_07.qz");
  EXPECT_EQ(ZuLogManager::FormatLogFileName("2024031508", 100), "2024031508_100.qz");
}

TEST(LogFileNames, AUidNamesAFolderOnlyWhenItStaysOne) {
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "tab\there", "nl\n", "del\x7F"})
    EXPECT_FALSE(ZuLogManager::IsUsableFolderName(bad)) << bad;
  // Leading dots alone are harmless: "..x" is an ordinary name, unlike the exact "..". The last
  // one is UTF-8 text, whose bytes are all 0x80 or above.
  for (const char* good : {"u1", "..x", "player.42", "\xE7\x8E\xA9\xE5\xAE\xB6"})
    EXPECT_TRUE(ZuLogManager::IsUsableFolderName(good)) << good;
}

TEST(LogFileScramble, TheFileIsTheSameHoweverTheTextIsChunked) {
  fixtures::TempFolder temp;
  const std::string key(testing::kTestKey);
  // The span only points into key, so key has to outlive every write below.
  const std::span<const std::uint8_t> keyBytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  std::string text;
  for (int i = 0; i < 40; ++i) text += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  // 4 bytes is the longest UTF-8 sequence, so the smallest buffer still holds any character. 7 and
  // 33 put the cuts at shifting places in the 10-byte pattern, and 16384 takes all 400 bytes at
  // once.
  for (std::size_t bufferSize : {std::size_t{4}, std::size_t{7}, std::size_t{33}, std::size_t{16384}}) {
    const fs::path path = temp.path() / ("chunks" + std::to_string(bufferSize) + ".qz");
    auto file = ZuLogFileStream::CreateNew(path);
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> buffer(bufferSize);
    ZuLogManager::WriteLogMessage("x\n", *file, buffer, keyBytes);  // a first entry shifts the offsets
    ZuLogManager::WriteLogMessage(text, *file, buffer, keyBytes);
    file->Close();
    EXPECT_EQ(fixtures::ReadFile(path), testing::Scramble("x\n" + text)) << bufferSize;
  }
  EXPECT_EQ(ZuLogFileStream::CreateNew(temp.path() / "chunks4.qz"), nullptr)
      << "a taken name is never reopened";
}

TEST(LogFileFolders, AFileInTheWayIsReplacedByTheFolder) {
  fixtures::TempFolder temp;
  engine::ConsoleCapture quiet(false);
  fixtures::WriteFile(temp.path() / "Logs" / "u1", "a file");
  EXPECT_EQ(ZuLogManager::GetOrCreateDirectory(temp.path() / "Logs" / "u1"), temp.path() / "Logs" / "u1");
  EXPECT_TRUE(fs::is_directory(temp.path() / "Logs" / "u1"));
  EXPECT_TRUE(quiet.Contains("Recreate directory "));
  // Neither "new" nor "deeper" exists yet, so the missing parent has to be made as well.
  EXPECT_TRUE(fs::is_directory(ZuLogManager::GetOrCreateDirectory(temp.path() / "new" / "deeper")));
}

}  // namespace
}  // namespace Zuvanti::Tessel::Logger
