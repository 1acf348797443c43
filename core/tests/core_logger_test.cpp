/*
 * Checks the path of a message from a level method through the threshold, the building of tags,
 * text and exception details, and paging, to the registered outputs. The level, paging, thread tag
 * and output list are static settings of ZuLogger, so a change applies to loggers obtained earlier
 * too. Most checks read the lines from the inherited capture output, which is already registered
 * when a test begins, and strip the clock time before comparing. The last test follows loggers
 * handed out by the container, whose tags depend on the class that receives them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "core/zu_logger.h"
#include "core/zu_logger_interface.h"
#include "di/container.h"
#include "di/register.h"
#include "engine/console.h"
#include "fixtures/logger_state_test.h"

namespace ZuFramework {
namespace {

using testing::CaptureOutput;
using testing::LoggerStateTest;
using testing::WithoutTime;

class LoggerTest : public LoggerStateTest {};

TEST_F(LoggerTest, LineStartsWithUtcTimeThenLevelWithoutBlank) {
  ZuLogger::GetLogger("Foo")->Debug("hello");
  ASSERT_EQ(capture->lines().size(), 1u);
  const std::string line = capture->lines()[0].text;
  // regex_match has to fit the whole line, so extra text at either end fails too. The only blank
  // allowed is the one before the message.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d\+00\[Debug\]\[Foo\] hello)")))
      << line;
}

TEST_F(LoggerTest, PrefixZuTagComesBeforeClassTagAndExtraTagAfter) {
  auto logger = ZuLogger::GetLogger("Foo");
  // The result is not used, yet both lines below carry the tag, so the call changes the logger
  // itself.
  logger->WithPrefixZuTag();
  logger->Info("a");
  logger->WithExtraTag("X").Warn("b");
  ASSERT_EQ(capture->lines().size(), 2u);
  EXPECT_EQ(WithoutTime(capture->texts()[0]), "[Info][Zu][Foo] a");
  EXPECT_EQ(WithoutTime(capture->texts()[1]), "[Warning][Zu][Foo][X] b");
}

TEST_F(LoggerTest, BlankTagsAndBlankMessageWriteNoBracketsOrBlank) {
  // A blank class name drops its brackets, and a blank message drops the blank that would come
  // before it, so only the level remains.
  ZuLogger::GetLogger("  ")->Error("");
  ZuLogger::GetLogger("Foo")->Event("   ");
  ASSERT_EQ(capture->lines().size(), 2u);
  EXPECT_EQ(WithoutTime(capture->texts()[0]), "[Error]");
  EXPECT_EQ(WithoutTime(capture->texts()[1]), "[Event][Foo]");
}

TEST_F(LoggerTest, ThresholdWarnLetsEventPassBecauseWarnSitsBelowEvent) {
  auto logger = ZuLogger::GetLogger("Foo");
  // The threshold includes its own level: Warn passes, while Debug and Info below it are dropped.
  ZuLogger::SetLevel(ZuLogLevel::WARN);
  logger->Debug("d");
  logger->Info("i");
  logger->Warn("w");
  logger->Event("e");
  logger->Error("x");
  std::vector<std::string> got;
  for (const auto& t : capture->texts()) got.push_back(WithoutTime(t));
  EXPECT_EQ(got, (std::vector<std::string>{"[Warning][Foo] w", "[Event][Foo] e", "[Error][Foo] x"}));
  EXPECT_FALSE(logger->canLogInfo());
  EXPECT_TRUE(logger->canLogWarn());
  EXPECT_TRUE(logger->canLogEvent());
}

TEST_F(LoggerTest, LevelSixOrMoreSilencesEveryLevel) {
  // ERROR is 5, so a threshold of 6 lies above the highest level and even errors are dropped.
  ZuLogger::SetLevel(static_cast<ZuLogLevel>(6));
  ZuLogger::GetLogger("Foo")->Error("x");
  EXPECT_TRUE(capture->lines().empty());
}

TEST_F(LoggerTest, FilteredLevelsNeverCallTheMessageFactory) {
  ZuLogger::SetLevel(ZuLogLevel::ERROR);
  // Counts the factory runs. A caller may put costly text building in a factory, so a dropped
  // level must not run it, and a written one runs it exactly once.
  int calls = 0;
  auto logger = ZuLogger::GetLogger("Foo");
  logger->Debug([&] {
    ++calls;
    return std::string("d");
  });
  logger->Warn([&] {
    ++calls;
    return std::string("w");
  });
  EXPECT_EQ(calls, 0);
  logger->Error([&] {
    ++calls;
    return std::string("e");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(WithoutTime(capture->texts().at(0)), "[Error][Foo] e");
}

TEST_F(LoggerTest, ValueListJoinsWithBlanksAndMissingValuesKeepTheirBlank) {
  // A blank goes in before a value only if some text is already there. So "a", 1, null, "b" grows
  // from "a 1" to "a 1 " and then "a 1  b", while leading nulls or empty texts add nothing.
  struct Case {
    ZuLogValues values;
    std::string message;
  } cases[] = {
      {ZuLogValues{"a", 1, nullptr, "b"}, "a 1  b"}, {ZuLogValues{"", "a"}, "a"},
      {ZuLogValues{nullptr, nullptr, "a"}, "a"},     {ZuLogValues{"a", ""}, "a "},
      {ZuLogValues{2.5, true}, "2.5 True"},
  };
  auto logger = ZuLogger::GetLogger("V");
  for (const auto& c : cases) logger->Info(c.values);
  const auto texts = capture->texts();
  // Fatal on a mismatch, because the loop below uses the same index for the lines and the cases.
  ASSERT_EQ(texts.size(), std::size(cases));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // A message that is blank after joining writes no blank.
    const std::string expected = "[Info][V] " + cases[i].message;
    EXPECT_EQ(WithoutTime(texts[i]), expected) << i;
  }
}

TEST_F(LoggerTest, ExceptionAddsTypeMessageLineAndTraceLine) {
  auto logger = ZuLogger::GetLogger("Foo");
  // The type is written without its namespace. An exception without a trace ends the text after
  // the line break that follows its message.
  logger->Error("failed", std::invalid_argument("bad value"));
  // With no separate text, the exception's message serves as the log message too, so "boom"
  // appears twice.
  logger->Error(ZuTracedError("boom", "at A\nat B"));
  const auto texts = capture->texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(WithoutTime(texts[0]), "[Error][Foo] failed\ninvalid_argument:bad value\n");
  EXPECT_EQ(WithoutTime(texts[1]), "[Error][Foo] boom\nZuTracedError:boom\nat A\nat B");
}

TEST_F(LoggerTest, StackTraceIsCutTo4096CharactersUnlessUnlimited) {
  const std::string trace(5000, 's');
  auto logger = ZuLogger::GetLogger("Foo");
  logger->Error("x", ZuTracedError("m", trace));
  // The limit applies to the trace alone, not to the text before it: the first line keeps its full
  // head plus 4096 of the 5000 characters.
  ZuLogger::SetStackTraceLengthLimited(false);
  logger->Error("x", ZuTracedError("m", trace));
  const auto texts = capture->texts();
  const std::string head = "[Error][Foo] x\nZuTracedError:m\n";
  EXPECT_EQ(WithoutTime(texts[0]), head + std::string(4096, 's'));
  EXPECT_EQ(WithoutTime(texts[1]), head + trace);
}

TEST_F(LoggerTest, AndroidPagingSplitsLongLinesIntoNumberedPages) {
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  // The empty class name adds no tag, so with the blank before the message exactly 22 characters
  // precede the text.
  auto logger = ZuLogger::GetLogger("");
  // The line's head "HH:mm:ss.fff+00[Info]" is 21 characters; fill to 2000.
  logger->Info(std::string(2000 - 22, 'x'));
  auto lines = capture->texts();
  // 2000 characters split into 900, 900 and 200. The page mark is not part of the 900, so the
  // checks below take off its five characters.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 5), "[1/3]");
  EXPECT_EQ(lines[1].substr(0, 5), "[2/3]");
  EXPECT_EQ(lines[2].substr(0, 5), "[3/3]");
  EXPECT_EQ(lines[0].size() - 5, 900u);
  EXPECT_EQ(lines[1].size() - 5, 900u);
  EXPECT_EQ(lines[2].size() - 5, 200u);
  // The page mark comes before the time: 5 characters of mark and 15 of time precede the level.
  EXPECT_EQ(lines[0].substr(5 + 15, 6), "[Info]");
}

TEST_F(LoggerTest, ExactlyOnePageLengthIsWrittenUnpaged) {
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  // 22 characters of head and 878 of text make exactly 900, the longest line that still fits on
  // one page.
  ZuLogger::GetLogger("")->Info(std::string(900 - 22, 'x'));
  auto lines = capture->texts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 900u);
  // An unpaged line starts with a digit of the time, whereas a page mark would start with a
  // bracket.
  EXPECT_NE(lines[0][0], '[');
}

TEST_F(LoggerTest, NoPagingOffAndroidOrWithPagingOff) {
  ZuLogger::GetLogger("")->Info(std::string(2000, 'x'));
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  ZuLogger::SetAndroidPagingEnabled(false);
  ZuLogger::GetLogger("")->Info(std::string(2000, 'x'));
  ZuLogger::SetAndroidPagingEnabled(true);
  ZuLogger::SetAndroidPageLength(100);  // paging needs more than 100
  ZuLogger::GetLogger("")->Info(std::string(2000, 'x'));
  // Three messages were logged, so a single split would push the count above three.
  EXPECT_EQ(capture->lines().size(), 3u);
}

TEST_F(LoggerTest, SetLevelWritesMemberNameOrNumberToTheConsole) {
  engine::ConsoleCapture console(false);
  ZuLogger::SetLevel(ZuLogLevel::WARN);
  // The notice for 7 still reaches the console although that threshold silences every level, so
  // these notices are not held back by it.
  ZuLogger::SetLevel(static_cast<ZuLogLevel>(7));
  EXPECT_EQ(console.Messages(engine::LogType::Log),
            (std::vector<std::string>{"Set Log level to ==> WARN", "Set Log level to ==> 7"}));
  EXPECT_EQ(static_cast<int>(ZuLogger::GetLevel()), 7);
}

TEST_F(LoggerTest, UnknownLevelNumberIsWrittenWithItsNumber) {
  // getLevelDesc has no text for a number outside the known levels, so the line carries the number
  // itself in the brackets.
  ZuLogger::GetLogger("Foo")->doLog(static_cast<ZuLogLevel>(7), "odd");
  ASSERT_EQ(capture->lines().size(), 1u);
  EXPECT_EQ(WithoutTime(capture->texts()[0]), "[7][Foo] odd");
}

TEST_F(LoggerTest, FailingOutputIsSkippedAndLaterOutputsStillWrite) {
  struct Failing : IZuLoggerOutput {
    void Log(ZuLogLevel, std::string_view, const engine::Object*) override {
      throw std::runtime_error("disk full");
    }
  };
  auto after = std::make_shared<CaptureOutput>();
  // The failing output stands between capture and after, so after gets its line only if the logger
  // carries on past the exception.
  ZuLogger::AddLoggerOutput(std::make_shared<Failing>());
  ZuLogger::AddLoggerOutput(after);
  EXPECT_NO_THROW(ZuLogger::GetLogger("Foo")->Info("kept"));
  EXPECT_EQ(capture->lines().size(), 1u);
  EXPECT_EQ(after->lines().size(), 1u);
}

TEST_F(LoggerTest, AddLoggerOutputKeepsOneEntryPerOutput) {
  ZuLogger::AddLoggerOutput(capture);
  EXPECT_EQ(ZuLogger::GetLoggerOutputList().size(), 2u);  // engine console + capture
  ZuLogger::GetLogger("Foo")->Info("once");
  EXPECT_EQ(capture->lines().size(), 1u);
}

TEST_F(LoggerTest, DefaultOutputSendsLevelsToMatchingConsoleKinds) {
  engine::ConsoleCapture console(false);
  auto logger = ZuLogger::GetLogger("C");
  logger->Error("e");
  logger->Warn("w");
  // Event has no console kind of its own and arrives as a plain Log. Counts of one each also show
  // that no line lands in two kinds.
  logger->Event("v");
  EXPECT_EQ(console.Count(engine::LogType::Error), 1u);
  EXPECT_EQ(console.Count(engine::LogType::Warning), 1u);
  EXPECT_EQ(console.Count(engine::LogType::Log), 1u);
}

TEST_F(LoggerTest, TargetObjectIsHandedToOutputs) {
  engine::ConsoleCapture console(false);
  auto logger = ZuLogger::GetLogger("C");
  // There is no object at this address. The pointer may be passed on and compared, but an output
  // that read through it would break here.
  const engine::Object* target = reinterpret_cast<const engine::Object*>(0x10);
  logger->Info("with target", target);
  EXPECT_EQ(capture->lines().at(0).target, target);
}

TEST_F(LoggerTest, ThreadIdSwitchAddsTheThreadTag) {
  ZuLogger::SetLogThreadIdEnable(true);
  ZuLogger::GetLogger("Foo")->Info("t");
  const std::string line = WithoutTime(capture->texts().at(0));
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[Info\]\[T:\d+\]\[Foo\] t)"))) << line;
}

TEST_F(LoggerTest, LevelDescriptionsAndScriptFacade) {
  auto logger = ZuLogger::GetLogger("Foo");
  EXPECT_EQ(logger->getLevelDesc(static_cast<ZuLogLevel>(0)), "");
  EXPECT_EQ(logger->getLevelDesc(static_cast<ZuLogLevel>(6)), "");
  EXPECT_EQ(logger->getLevelDesc(ZuLogLevel::WARN), "Warning");
  const auto& first = ZuLoggerInterface::getLogLevelDesc();
  const auto& second = ZuLoggerInterface::getLogLevelDesc();
  // Comparing addresses shows that both calls return the same list and not two equal copies.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first, (std::vector<std::string>{"Debug", "Info", "Warning", "Event", "Error"}));

  ZuLoggerInterface::Log(ZuLogLevel::ERROR, "from lua");
  EXPECT_EQ(WithoutTime(capture->texts().back()), "[Error][L] from lua");
  engine::ConsoleCapture console(false);
  ZuLoggerInterface::setLogLevel(ZuLogLevel::ERROR);
  // The logger was obtained before the level changed through the facade, and still follows it.
  EXPECT_FALSE(logger->canLogWarn());
}

TEST_F(LoggerTest, EnumExtensionsNamesAndDescriptions) {
  EXPECT_EQ(EnumExtensions::GetName(ZuLogLevel::EVENT), "EVENT");
  EXPECT_EQ(EnumExtensions::GetName(ZuLogLevel::MAX_LEVEL), "ERROR");  // shares ERROR's value
  EXPECT_EQ(EnumExtensions::GetDescription(ZuLogLevel::WARN), "Warning");
  // A member without a description falls back to its name. Asking for all descriptions of this
  // enum raises instead, as does the name of a number that is not a member.
  EXPECT_EQ(EnumExtensions::GetDescription(ZuLogLevel::INVALID), "INVALID");
  EXPECT_THROW(EnumExtensions::GetName(static_cast<ZuLogLevel>(9)), std::invalid_argument);
  EXPECT_THROW(EnumExtensions::GetDescriptions<ZuLogLevel>(), std::invalid_argument);
}

TEST_F(LoggerTest, SettingsMayChangeWhileOtherThreadsLog) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  // The writers use Event, which passes at DEBUG and is dropped at ERROR, so the loop below keeps
  // switching their output on and off.
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&] {
      auto logger = ZuLogger::GetLogger("W");
      while (!stop.load()) logger->Event("x");
    });
  engine::ConsoleCapture console(false);
  for (int i = 0; i < 200; ++i) {
    ZuLogger::SetLevel(i % 2 ? ZuLogLevel::ERROR : ZuLogLevel::DEBUG);
    ZuLogger::SetLogThreadIdEnable(i % 3 == 0);
    // True for i = 0, 50, 100 and 150, which adds four outputs to the two already there and gives
    // the six checked at the end.
    if (i % 50 == 0) ZuLogger::AddLoggerOutput(std::make_shared<CaptureOutput>());
  }
  // The loop ends with i = 199 and so leaves ERROR set. Without this reset the writers' events
  // would be dropped and the wait could run into its time cap.
  ZuLogger::SetLevel(ZuLogLevel::DEBUG);
  // Let the writers get going before stopping them (capped in real time).
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (capture->lines().size() < 1000 && std::chrono::steady_clock::now() < cap) std::this_thread::yield();
  // Must come before the joins, because the writers loop until they see it.
  stop = true;
  for (auto& w : writers) w.join();
  EXPECT_GE(capture->lines().size(), 1000u);
  EXPECT_EQ(ZuLogger::GetLoggerOutputList().size(), 6u);
}

// Injected loggers: tagged with the receiving class, "Zu" for ZuFramework namespaces.
struct Plain {
  std::shared_ptr<IZuLogger> logger;
};
struct Framework {
  std::shared_ptr<IZuLogger> logger;
};
struct Nested {
  std::shared_ptr<IZuLogger> logger;
};

TEST_F(LoggerTest, InstallerInjectsClassTaggedLoggersWithZuPrefixInFrameworkNamespaces) {
  di::TypeRegistry registry;
  di::RegisterTypes(registry);
  auto& m = registry.Module("tests");
  // One generic hook serves all three classes: each asks its injector for a logger, and the tag
  // follows from the class being filled.
  auto hook = [](auto& self, di::Injector& in) { self.logger = in.Get<IZuLogger>(); };
  m.Class<Plain>("Plain").Members(hook);
  // The prefix depends on the namespace text given at registration, not on the C++ one, which all
  // three structs share. "ZuFramework.Plugins" counts as well.
  m.Class<Framework>("Framework", "ZuFramework").Members(hook);
  m.Class<Nested>("Nested", "ZuFramework.Plugins").Members(hook);
  di::Container container(registry);
  container.Install<ZuLogger::Installer>();
  container.Bind<Plain>().AsTransient();
  container.Bind<Framework>().AsTransient();
  container.Bind<Nested>().AsTransient();

  auto plain = container.Resolve<Plain>();
  auto framework = container.Resolve<Framework>();
  auto nested = container.Resolve<Nested>();
  ASSERT_TRUE(plain->logger && framework->logger && nested->logger);
  EXPECT_NE(plain->logger, container.Resolve<Plain>()->logger);  // transient
  plain->logger->Info("p");
  framework->logger->Info("f");
  nested->logger->Info("n");
  std::vector<std::string> got;
  for (const auto& t : capture->texts()) got.push_back(WithoutTime(t));
  EXPECT_EQ(got,
            (std::vector<std::string>{"[Info][Plain] p", "[Info][Zu][Framework] f", "[Info][Zu][Nested] n"}));
  // Asked for directly, the logger has no receiving class to take its tag from.
  EXPECT_THROW(container.Resolve<IZuLogger>(), std::exception);  // member injection only
}

}  // namespace
}  // namespace ZuFramework
