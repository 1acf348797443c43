// The kit's logger: line layout on a fixed clock, levels, the error block,
// paging, the output list and its failures.
#include "tessel/zu_logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/zu_async_utils.h"
#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/console.h"
#include "tessel/zu_date_time_format.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {
namespace {

constexpr std::int64_t k080509042 = 1709280309042;  // 2024-03-01 08:05:09.042 UTC
constexpr const char* kStamp = "08:05:09.042+00";

// With the time held still, the prefix of each line is known and whole lines can be compared.
std::int64_t FixedClock() {
  return k080509042;
}

// Keeps the lines in the order they arrive. The mutex is needed because one test logs from several
// threads into the same output.
class RecordingOutput : public IZuLoggerOutput {
 public:
  void Log(ZuLogLevel level, std::string_view text) override {
    std::lock_guard lock(mutex_);
    // Copies the text, because a string_view owns nothing and the tests read the line after the
    // call has returned.
    lines_.emplace_back(level, std::string(text));
  }
  // Returns a copy made under the lock, so a test can go through it while no lock is held.
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [level, text] : lines_) out.push_back(text);
    return out;
  }
  std::vector<std::pair<ZuLogLevel, std::string>> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<ZuLogLevel, std::string>> lines_;
};

class TesselLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZuLogger::ResetForTests();
    // Leaves the recording output as the only one, so each test sees its own lines and can count
    // the list from 1.
    ZuLogger::ClearLoggerOutputsForTests();
    ZuLogger::AddLoggerOutput(output);
    ZuTimeUtils::SetUtcClock(&FixedClock);
    // Paging applies on Android, so a test that needs one long line in one piece has to choose
    // another platform first.
    engine::Application::ResetForTests();  // Android
  }
  // The logger settings, the clock and the platform are static and outlive the fixture, so they
  // are put back for the next test.
  void TearDown() override {
    ZuLogger::ResetForTests();
    ZuTimeUtils::SetUtcClock(nullptr);
    engine::Application::ResetForTests();
  }

  // A null prefix leaves out the prefix tag, so the line shows [X] alone; the default puts
  // [Tessel] in front of the tag.
  static std::shared_ptr<ZuLogger> Tagged(const char* tag, const char* prefix = ZuLogger::TESSEL_TAG) {
    auto logger = ZuLogger::GetLogger(tag);
    if (prefix != nullptr) logger->WithPrefixTag(prefix);
    return logger;
  }

  std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
};

TEST_F(TesselLoggerTest, GoldenLinesOnAFixedClock) {
  const std::string t = kStamp;
  auto tessel = Tagged("TesselContext");
  auto bare = ZuLogger::GetLogger("");
  // A tag of blanks counts as no tag, and so does the empty logger name. The line for this logger
  // therefore goes from the level straight to the text.
  bare->WithExtraTag("   ");
  auto extra = Tagged("ZuLoggerPlugin");
  extra->WithExtraTag("u1");

  tessel->Warn("no config");
  bare->Warn("text");
  extra->Event("written");
  // A message of blanks is dropped together with the space before it, so the line ends at the last
  // tag.
  tessel->Info("   ");
  tessel->Debug([] { return std::string("built"); });
  // The error block starts on a new line after the message: the type name, a colon and the error's
  // text, then the trace on the lines below.
  tessel->Error("write failed", ZuFramework::ZuTracedError("disk full", "at A\nat B"));
  // Without a message the block follows the tags directly. An empty error text and a missing trace
  // still leave the colon and the final line break.
  tessel->Error(std::runtime_error(""));

  EXPECT_EQ(output->texts(),
            (std::vector<std::string>{
                t + "[Warning][Tessel][TesselContext] no config",
                t + "[Warning] text",
                t + "[Event][Tessel][ZuLoggerPlugin][u1] written",
                t + "[Info][Tessel][TesselContext]",
                t + "[Debug][Tessel][TesselContext] built",
                t + "[Error][Tessel][TesselContext] write failed\nZuTracedError:disk full\nat A\nat B",
                t + "[Error][Tessel][TesselContext]\nruntime_error:\n",
            }));
  EXPECT_EQ(output->lines()[0].first, ZuLogLevel::WARN);
}

TEST_F(TesselLoggerTest, FrameAndThreadPartsAndTheTimePattern) {
  ZuLogger::SetLogFrameSeqNumberEnable(true);
  ZuLogger::SetLogThreadIdEnable(true);
  Tagged("X", nullptr)->Info("m");
  // The id differs from run to run, so it is read from the same thread that logged. The expected
  // line fixes the order: level, frame, thread, tag.
  const std::string thread = std::to_string(ZuFramework::ZuAsyncUtils::CurrentManagedThreadId());
  EXPECT_EQ(output->texts().back(), std::string(kStamp) + "[Info][F:0][T:" + thread + "][X] m")
      << "no context: frame 0";

  struct Case {
    const char* pattern;
    std::int64_t ms;
    const char* text;
  };
  // The rows cover the less obvious rules. For a UTC time K gives Z while zzz gives +00:00. A time
  // of -500 ms lies before the epoch and must round down to 23:59:59.500. FFF drops trailing
  // zeros, so 500 ms prints as .5. Doubled braces print one brace, and {0} without a pattern falls
  // back to a general date and time.
  const Case cases[] = {
      {"{0:yyyy-MM-dd HH:mm:ss.fff zzz}", k080509042, "2024-03-01 08:05:09.042 +00:00"},
      {"[{0:ddd d MMM yy, h:mm tt K}]", k080509042, "[Fri 1 Mar 24, 8:05 AM Z]"},
      {"{0:HH\\:mm\\:ss\\.fffzz}", -500, "23:59:59.500+00"},
      {"{0:'at' s.FFF}{{x}}", 1709280309500, "at 9.5{x}"},
      {"{0}", k080509042, "03/01/2024 08:05:09"},
  };
  for (const Case& c : cases) {
    std::string out;
    ZuDateTimeFormat(c.pattern).Append(out, c.ms);
    EXPECT_EQ(out, c.text) << c.pattern;
  }
  // Both parts are switched off again so that the last line differs from the usual layout only in
  // its time pattern.
  ZuLogger::SetLogFrameSeqNumberEnable(false);
  ZuLogger::SetLogThreadIdEnable(false);
  // The pattern stands for the whole prefix, including its literal characters, so the bar appears
  // right before the level.
  ZuLogger::SetDateTimeFormat("{0:HH:mm}|");
  EXPECT_EQ(ZuLogger::DateTimeFormat(), "{0:HH:mm}|");
  Tagged("X", nullptr)->Info("m");
  EXPECT_EQ(output->texts().back(), "08:05|[Info][X] m");
}

TEST_F(TesselLoggerTest, StackTraceIsCutToItsLimitWithoutSplittingACharacter) {
  // On Android these lines of more than 4096 characters would arrive as several pages, and the
  // last text would be only the final page.
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);  // no paging
  auto log = Tagged("X", nullptr);
  const std::string head = std::string(kStamp) + "[Error][X]\nZuTracedError:m\n";
  // The limit applies to the trace alone: the expected text is the full head followed by 4096 of
  // the 5000 characters.
  log->Error(ZuFramework::ZuTracedError("m", std::string(5000, 's')));
  EXPECT_EQ(output->texts().back(), head + std::string(4096, 's'));

  // 4095 ASCII characters and then two-byte ones: the 4096th stays whole.
  std::string trace = std::string(4095, 'a');
  for (int i = 0; i < 10; ++i) trace += "\xC3\xA9";
  // The kept trace is 4095 + 2 = 4097 bytes long, which shows that the limit counts characters and
  // not bytes.
  log->Error(ZuFramework::ZuTracedError("m", trace));
  EXPECT_EQ(output->texts().back(), head + std::string(4095, 'a') + "\xC3\xA9");

  ZuLogger::SetIsStackTraceLengthLimited(false);
  log->Error(ZuFramework::ZuTracedError("m", std::string(5000, 's')));
  EXPECT_EQ(output->texts().back(), head + std::string(5000, 's'));
}

TEST_F(TesselLoggerTest, WarnLevelDropsDebugAndInfoButNotEventOrError) {
  // A level passes when its number is not below the limit. WARN is 4, so DEBUG (1) and INFO (2)
  // are dropped while EVENT (5) and ERROR (6) pass.
  ZuLogger::SetLevel(ZuLogLevel::WARN);
  auto log = Tagged("X", nullptr);
  bool built = false;
  log->Debug("d");
  log->Info("i");
  log->Info([&] {
    built = true;
    return std::string("never");
  });
  log->Warn("w");
  log->Event("e");
  log->Error("x");
  EXPECT_FALSE(built) << "a dropped level never builds its message";
  const auto lines = output->lines();
  // Stops the test on a wrong count, because the lines below index into the vector.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, ZuLogLevel::WARN);
  EXPECT_EQ(lines[1].first, ZuLogLevel::EVENT);
  EXPECT_EQ(lines[2].first, ZuLogLevel::ERROR);
  EXPECT_FALSE(log->canLogDebug());
  EXPECT_FALSE(log->canLogInfo());
  EXPECT_TRUE(log->canLogWarn());
  EXPECT_TRUE(log->canLogEvent());
  EXPECT_TRUE(log->canLogError());
}

TEST_F(TesselLoggerTest, SetLevelAlwaysWritesItsNoticeToTheConsole) {
  engine::ConsoleCapture capture(false);
  // The three starting levels lie below, above and at WARN. From ERROR a warning would normally be
  // filtered out, and from WARN nothing changes, yet the notice is expected each time.
  for (ZuLogLevel old : {ZuLogLevel::DEBUG, ZuLogLevel::ERROR, ZuLogLevel::WARN}) {
    ZuLogger::SetLevel(old);
    // Removes the notice written by the call that set the starting level, so only the second one
    // is compared.
    capture.Clear();
    ZuLogger::SetLevel(ZuLogLevel::WARN);
    EXPECT_EQ(capture.Messages(engine::LogType::Warning),
              (std::vector<std::string>{"Set Log level to ==> WARN"}))
        << "from " << EnumExtensions::GetName(old);
    EXPECT_EQ(ZuLogger::GetLevel(), ZuLogLevel::WARN);
  }
  EXPECT_TRUE(output->lines().empty()) << "the notice does not go through the outputs";
}

TEST_F(TesselLoggerTest, LongLinesArePagedOnAndroidOnly) {
  auto log = ZuLogger::GetLogger("");
  const std::string head = std::string(kStamp) + "[Info] ";  // 22 characters
  // Pads the message so that the whole line, head included, has the wanted length. The total must
  // be at least 22, or the unsigned subtraction wraps around.
  auto messageFor = [&](std::size_t total) { return std::string(total - head.size(), 'm'); };
  struct Case {
    engine::RuntimePlatform platform;
    int pageLength;
    std::size_t lineLength;
    std::vector<std::size_t> pages;  // characters after each header; empty: written whole
  };
  // A line of exactly one page length stays whole, and 901 splits into 900 and 1. A page length of
  // 100 turns paging off while 101 uses it, so 150 characters become 101 and 49.
  const Case cases[] = {
      {engine::RuntimePlatform::Android, 900, 900, {}},
      {engine::RuntimePlatform::Android, 900, 901, {900, 1}},
      {engine::RuntimePlatform::Android, 900, 2000, {900, 900, 200}},
      {engine::RuntimePlatform::Android, 100, 150, {}},
      {engine::RuntimePlatform::Android, 101, 150, {101, 49}},
      {engine::RuntimePlatform::LinuxPlayer, 900, 2000, {}},
      {engine::RuntimePlatform::LinuxEditor, 900, 2000, {}},
  };
  for (const Case& c : cases) {
    engine::Application::SetPlatform(c.platform);
    ZuLogger::SetAndroidPageLength(c.pageLength);
    const std::string line = head + messageFor(c.lineLength);
    const std::size_t before = output->texts().size();
    log->Info(messageFor(c.lineLength));
    const auto texts = output->texts();
    // The output keeps the lines of earlier cases too, so only those added since before belong to
    // this one.
    const std::vector<std::string> written(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
    if (c.pages.empty()) {
      EXPECT_EQ(written, std::vector<std::string>{line}) << c.lineLength;
      continue;
    }
    std::vector<std::string> expected;
    std::size_t at = 0;
    for (std::size_t k = 0; k < c.pages.size(); ++k) {
      // The page header counts from 1 and is not part of the page length: a full page carries 900
      // characters of the line after it.
      expected.push_back("[" + std::to_string(k + 1) + "/" + std::to_string(c.pages.size()) + "]" +
                         line.substr(at, c.pages[k]));
      at += c.pages[k];
    }
    EXPECT_EQ(written, expected) << c.lineLength << " at " << c.pageLength;
  }
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  ZuLogger::SetAndroidPageLength(900);
  ZuLogger::SetIsAndroidPagingEnabled(false);
  log->Info(messageFor(2000));
  EXPECT_EQ(output->texts().back().size(), 2000u) << "paging switched off";
}

TEST_F(TesselLoggerTest, PagesNeverCutACharacter) {
  auto log = ZuLogger::GetLogger("");
  const std::string head = std::string(kStamp) + "[Info] ";
  // 22 + 877 ASCII characters, then two three-byte ones: 901 characters, the
  // 900th a three-byte one.
  const std::string kanji = "\xE6\x97\xA5";
  log->Info(std::string(877, 'a') + kanji + kanji);
  const auto texts = output->texts();
  ASSERT_EQ(texts.size(), 2u);
  // The first page holds 22 + 877 + 1 = 900 characters but 902 bytes of the line, so the page
  // length is counted in characters as well.
  EXPECT_EQ(texts[0], "[1/2]" + head + std::string(877, 'a') + kanji);
  EXPECT_EQ(texts[1], "[2/2]" + kanji);
}

TEST_F(TesselLoggerTest, OutputListIsSetLikeAndOutputsMayLog) {
  // Adding an output that is already present changes nothing; a second entry would deliver each
  // line to it twice.
  ZuLogger::AddLoggerOutput(output);
  EXPECT_EQ(ZuLogger::GetLoggerOutputList().size(), 1u);

  // An output that logs (once) from inside its Log call: no deadlock, the
  // inner line arrives first.
  class Echo : public IZuLoggerOutput {
   public:
    void Log(ZuLogLevel, std::string_view text) override {
      // The inner line reaches this output too. It does not contain the searched word, so the call
      // returns here and the recursion ends after one level.
      if (text.find("outer") == std::string_view::npos) return;
      ZuLogger::GetLogger("Echo")->Info("inner");
    }
  };
  auto echo = std::make_shared<Echo>();
  ZuLogger::ClearLoggerOutputsForTests();
  // Echo has to come before the recording output. Its inner line is then delivered in full before
  // the outer line moves on to the next output.
  ZuLogger::AddLoggerOutput(echo);
  ZuLogger::AddLoggerOutput(output);
  ZuLogger::GetLogger("A")->Info("outer");
  EXPECT_EQ(output->texts(), (std::vector<std::string>{std::string(kStamp) + "[Info][Echo] inner",
                                                       std::string(kStamp) + "[Info][A] outer"}));
}

TEST_F(TesselLoggerTest, AThrowingOutputEndsTheLineAndReachesTheCaller) {
  class Throwing : public IZuLoggerOutput {
   public:
    void Log(ZuLogLevel, std::string_view) override {
      ++calls;
      throw std::runtime_error("output broke");
    }
    int calls = 0;
  };
  auto throwing = std::make_shared<Throwing>();
  ZuLogger::ClearLoggerOutputsForTests();
  ZuLogger::AddLoggerOutput(throwing);
  ZuLogger::AddLoggerOutput(output);
  auto log = ZuLogger::GetLogger("");
  EXPECT_THROW(log->Info("x"), std::runtime_error);
  EXPECT_THROW(log->Info(std::string(2000, 'p')), std::runtime_error)
      << "a paged line stops at its first page";
  // Read after one paged line has already failed, so the pool has been used. The same failure
  // again must leave the count unchanged; a builder not given back would lower it.
  const std::size_t kept = ZuLogger::StringBuilderPool().Count();
  EXPECT_THROW(log->Info(std::string(2000, 'p')), std::runtime_error);
  // One call for the short line and one for each of the two paged lines, because each paged line
  // ends at its first page.
  EXPECT_EQ(throwing->calls, 3);
  EXPECT_TRUE(output->lines().empty()) << "later outputs are skipped";
  EXPECT_EQ(ZuLogger::StringBuilderPool().Count(), kept) << "the builders went back to the pool";

  // The factory runs before any output is reached, so its exception goes to the caller and the
  // call count stays at 3.
  EXPECT_THROW(log->Info([]() -> std::string { throw std::logic_error("factory broke"); }), std::logic_error);
  EXPECT_EQ(throwing->calls, 3) << "no line for a failed factory";
}

TEST_F(TesselLoggerTest, OutputsAddedWhileThreadsLogDisturbNoLine) {
  constexpr int kThreads = 4;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      auto log = ZuLogger::GetLogger("T" + std::to_string(t));
      for (int i = 0; i < kLines; ++i) log->Info("line");
    });
  }
  std::vector<std::shared_ptr<RecordingOutput>> added;
  for (int i = 0; i < 20; ++i) {
    added.push_back(std::make_shared<RecordingOutput>());
    // The list grows while other threads are going through it. How many lines a new output gets
    // depends on timing, so only the first output's total is checked: 4 * 500 = 2000.
    ZuLogger::AddLoggerOutput(added.back());
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(output->lines().size(), static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(ZuLogger::GetLoggerOutputList().size(), 21u);
}

TEST(TesselEnumExtensions, NamesAndDescriptionsOfTheLevels) {
  struct Case {
    ZuLogLevel level;
    int number;
    const char* name;
    const char* description;
  };
  // The name and the description differ for WARN: the description Warning is what stands in a log
  // line, while the name WARN appears in the level notice. The numbers skip 3, which the last
  // check uses as an undefined level.
  const Case cases[] = {{ZuLogLevel::DEBUG, 1, "DEBUG", "Debug"},
                        {ZuLogLevel::INFO, 2, "INFO", "Info"},
                        {ZuLogLevel::WARN, 4, "WARN", "Warning"},
                        {ZuLogLevel::EVENT, 5, "EVENT", "Event"},
                        {ZuLogLevel::ERROR, 6, "ERROR", "Error"}};
  const auto all = EnumExtensions::GetDescriptions<ZuLogLevel>();
  EXPECT_EQ(all.size(), 5u);
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.level), c.number);
    EXPECT_EQ(EnumExtensions::GetName(c.level), c.name);
    EXPECT_EQ(EnumExtensions::GetDescription(c.level), c.description);
    EXPECT_EQ(all.at(c.level), c.description);
  }
  EXPECT_THROW(EnumExtensions::GetName(static_cast<ZuLogLevel>(3)), std::invalid_argument);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
