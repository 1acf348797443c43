// The sample game on the virtual clock, without a frame pace: zu-content builds
// it, then the client runs it, in this process and as the program. It boots to
// "main" and gives the same lines at the same frames every time, however fast
// the machine is. The one exception is the service-platform kit that "main"
// starts: its calls go to a closed loopback port, and its lines (and its log
// writer's, on pool threads) come whenever the refusals and those threads
// come, so they are kept out of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "client_app.h"
#include "core/zu_initialize_proxy.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/process.h"
#include "fixtures/temp_folder.h"
#include "tasks/main_loop.h"

namespace {

namespace fs = std::filesystem;

// Time stamps (logger lines, the notification stand-in's clock), the process
// id in connection tags and the wall time of the summary are the only things
// allowed to differ between two runs.
std::string WithoutClockAndProcess(std::string line) {
  static const std::regex kDateTime(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  static const std::regex kTime(R"(\d\d:\d\d:\d\d\.\d+[+-]\d\d)");
  static const std::regex kProcess(R"(\[P\d+_)");
  static const std::regex kWall(R"(\d+\.\d+ s wall)");
  line = std::regex_replace(line, kDateTime, "<date>");
  line = std::regex_replace(line, kTime, "<time>");
  line = std::regex_replace(line, kProcess, "[P<pid>_");
  return std::regex_replace(line, kWall, "<wall> s wall");
}

// A line of the service-platform kit, or one of its console progress lines.
bool IsKitLine(const std::string& line) {
  return line.find("[Tessel]") != std::string::npos || line.find("  TesselSessionMgr") != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!IsKitLine(line)) out.push_back(WithoutClockAndProcess(line));
    start = end + 1;
  }
  return out;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

class SampleRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = std::make_unique<fixtures::TempFolder>();
    engine::ProcessResult built = engine::RunProcess(
        ZU_CONTENT_TOOL, {"build", ZU_SAMPLE_GAME, (s_root->path() / "content").string()}, {{}, 60.0});
    ASSERT_TRUE(built.started) << built.error;
    ASSERT_EQ(built.exitCode, 0);
  }
  static void TearDownTestSuite() { s_root.reset(); }

  static fs::path Content() { return s_root->path() / "content"; }
  // The same data folder for every run, empty at its start, so paths in the
  // lines match.
  static fs::path FreshData() {
    const fs::path data = s_root->path() / "data";
    fs::remove_all(data);
    return data;
  }

  struct ProgramRun {
    int exitCode = -1;
    std::vector<std::string> lines;
  };
  // The program with its standard error (the console) joined to the output.
  static ProgramRun RunProgram(std::vector<std::string> arguments) {
    std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" 2>&1", ZU_CLIENT_PROGRAM};
    shellArgs.insert(shellArgs.end(), arguments.begin(), arguments.end());
    engine::ProcessResult result = engine::RunProcess("/bin/sh", shellArgs, {{}, 120.0});
    EXPECT_TRUE(result.started) << result.error;
    return ProgramRun{result.exitCode, Lines(result.standardOutput)};
  }

  static inline std::unique_ptr<fixtures::TempFolder> s_root;
};

struct FramedLine {
  std::int64_t frame;  // -1: logged off the main thread
  std::string text;
  bool operator==(const FramedLine&) const = default;
};

void PrintTo(const FramedLine& line, std::ostream* os) {
  *os << "[" << line.frame << "] " << line.text;
}

TEST_F(SampleRun, InProcessTwoRunsLogTheSameLinesInTheSameFrames) {
  std::vector<FramedLine> runs[2];
  std::optional<std::int64_t> mainFrames[2];
  for (int run = 0; run < 2; ++run) {
    engine::ConsoleCapture quiet(false);
    client::ClientOptions options;
    options.contentPath = Content();
    options.dataPath = FreshData();
    options.virtualClock = true;
    options.frames = 30;
    std::vector<FramedLine>& lines = runs[run];
    std::atomic<int> loggerPluginsAdded{0};
    const engine::EventToken token = engine::Console::messageReceivedThreaded().Add(
        [&lines, &loggerPluginsAdded](const engine::ConsoleMessage& m) {
          if (m.message.find("Add plugin ZuLoggerPlugin") != std::string::npos) ++loggerPluginsAdded;
          if (IsKitLine(m.message)) return;
          const bool main = tasks::MainLoop::Main().IsMainThread();
          lines.push_back({main ? engine::Time::frameCount() : -1, WithoutClockAndProcess(m.message)});
        });
    ZuFramework::ZuInitializeProxy::ResetForTests();  // as a new process starts
    client::RunSummary summary = client::RunClient(options);
    engine::Console::messageReceivedThreaded().Remove(token);
    EXPECT_EQ(summary.frames, 30);
    EXPECT_EQ(summary.errorsLogged, 0);
    EXPECT_EQ(loggerPluginsAdded.load(), 1) << "main starts the kit with its logger plugin, once";
    mainFrames[run] = summary.mainFrame;
  }
  ASSERT_TRUE(mainFrames[0].has_value()) << "\"main\" never ran";
  EXPECT_EQ(mainFrames[0], mainFrames[1]);
  EXPECT_TRUE(std::any_of(runs[0].begin(), runs[0].end(), [](const FramedLine& l) {
    return l.text.find("[sample] main #1") != std::string::npos;
  }));
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(SampleRun, TheProgramWithoutPaceRunsMainAndPrintsTheSameTwice) {
  const std::vector<std::string> args = {
      "--content",       Content().string(), "--data", FreshData().string(),
      "--virtual-clock", "--frames",         "30",     "--fail-on-error"};
  ProgramRun first = RunProgram(args);
  FreshData();
  ProgramRun second = RunProgram(args);
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_TRUE(AnyContains(first.lines, "[sample] main #1"));
  EXPECT_TRUE(AnyContains(first.lines, "[sample] OnApplicationQuit"));
  EXPECT_TRUE(AnyContains(first.lines, "\"main\" ran after"));
  EXPECT_TRUE(AnyContains(first.lines, "; clean exit"));
  EXPECT_EQ(first.lines, second.lines);
}

TEST_F(SampleRun, ARunCutOffBeforeMainIsNotACleanExit) {
  struct Case {
    std::vector<std::string> extra;
    int exitCode;
    const char* ending;
  };
  const Case cases[] = {
      {{}, 0, "; not a clean exit: the run ended before the content's scripts started"},
      {{"--fail-on-error"},
       1,
       "; not a clean exit: the run ended before the content's scripts started "
       "(--fail-on-error)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--content",       Content().string(), "--data", FreshData().string(),
                                     "--virtual-clock", "--frames",         "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    ASSERT_FALSE(run.lines.empty());
    const std::string& summary = run.lines.back();
    EXPECT_NE(summary.find("zu-client: 1 frames"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"main\" never ran" + std::string(c.ending)), std::string::npos) << summary;
    EXPECT_FALSE(AnyContains(run.lines, "[sample] main #1"));
  }
}

}  // namespace
