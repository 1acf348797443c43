// The stopwatch on a controlled uptime: misuse, the reports, the task list
// switched off, and its locale-free number format.
#include "tessel/zu_stop_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

// The stand-alone bridge's uptime is the kit's UTC clock.
std::atomic<std::int64_t> g_now{0};

// Time moves only when a test adds to g_now, so durations are exact. The unit is the millisecond.
// The value is set again for each test because the variable outlives the fixture.
class StopWatchTest : public testing::KitTest {
 protected:
  StopWatchTest() {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
    ZuTimeUtils::SetUtcClock([] { return g_now.load(); });
    g_now = 5'000'000;
  }
  // Runs one task of `ms` milliseconds.
  static void Task(ZuStopWatch& watch, const std::string& name, std::int64_t ms) {
    watch.Start(name);
    g_now += ms;
    watch.Stop();
  }
  // Only std::logic_error is caught; an exception of another kind escapes and fails the test. The
  // text for the case without an error equals none of the expected messages, so a misuse that
  // passes silently shows up as a mismatch.
  static std::string MessageOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::logic_error& e) {
      return e.what();
    }
    return "(no error)";
  }
};

TEST_F(StopWatchTest, MisuseFailsWithItsMessageAndChangesNothing) {
  // `before` brings a fresh watch into the state under test and must itself succeed; `misuse` is
  // the single call that has to throw `message`.
  struct Case {
    const char* what;
    std::function<void(ZuStopWatch&)> before;
    std::function<void(ZuStopWatch&)> misuse;
    const char* message;
  };
  const auto nothing = [](ZuStopWatch&) {};
  const auto running = [](ZuStopWatch& w) { w.Start("first"); };
  const auto oneDone = [](ZuStopWatch& w) { Task(w, "first", 7); };
  // The list goes off before the task runs. The last task's name and time remain available in that
  // state, so only the call for the whole list is a misuse.
  const auto listOff = [](ZuStopWatch& w) {
    w.SetKeepTaskList(false);
    Task(w, "first", 7);
  };
  const Case cases[] = {
      {"start while running", running, [](ZuStopWatch& w) { w.Start("second"); },
       "Can't start StopWatch: it's already running"},
      {"stop before any start", nothing, [](ZuStopWatch& w) { w.Stop(); },
       "Can't stop StopWatch: it's not running"},
      {"stop twice", oneDone, [](ZuStopWatch& w) { w.Stop(); }, "Can't stop StopWatch: it's not running"},
      {"last time before a stop", running, [](ZuStopWatch& w) { w.GetLastTaskTimeMillis(); },
       "No tasks run: can't get last task interval"},
      {"last name before a stop", nothing, [](ZuStopWatch& w) { w.GetLastTaskName(); },
       "No tasks run: can't get last task name"},
      {"last info before a stop", running, [](ZuStopWatch& w) { w.GetLastTaskInfo(); },
       "No tasks run: can't get last task info"},
      {"task info with the list off", listOff, [](ZuStopWatch& w) { w.GetTaskInfo(); },
       "Task info is not being kept!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZuStopWatch watch("w");
    c.before(watch);
    // ToString works in every state used here, even while a task runs, so comparing it before and
    // after the call covers the total and the listed tasks. The running flag is compared
    // separately.
    const std::string report = watch.ToString();
    const bool wasRunning = watch.isRunning();
    EXPECT_EQ(MessageOf([&] { c.misuse(watch); }), c.message);
    EXPECT_EQ(watch.ToString(), report);
    EXPECT_EQ(watch.isRunning(), wasRunning);
    // Had the refused Start("second") replaced the task, the name read after the stop would be
    // "second".
    if (wasRunning) {  // the running task is still the first one, timed from its own start
      g_now += 5;
      watch.Stop();
      EXPECT_EQ(watch.GetLastTaskName(), "first");
      EXPECT_EQ(watch.GetLastTaskTimeMillis(), 5);
    }
  }
}

TEST_F(StopWatchTest, ReportsOfThreeTasks) {
  ZuStopWatch watch("boot");
  Task(watch, "load", 100);
  g_now += 1000;  // between tasks: not counted
  Task(watch, "login", 200);
  // Start without an argument gives the task an empty name. It is listed like the others, so its
  // line in PrettyPrint ends in the two separating spaces and ToString shows it as [].
  watch.Start();
  EXPECT_TRUE(watch.isRunning());
  g_now += 37;
  watch.Stop();

  EXPECT_FALSE(watch.isRunning());
  EXPECT_EQ(watch.GetTaskCount(), 3);
  EXPECT_EQ(watch.GetTotalTimeMillis(), 337);
  EXPECT_DOUBLE_EQ(watch.GetTotalTimeSeconds(), 0.337);
  EXPECT_EQ(watch.GetLastTaskInfo(), ZuStopWatchTaskInfo("", 37));
  EXPECT_EQ(watch.GetTaskInfo(), (std::vector<ZuStopWatchTaskInfo>{{"load", 100}, {"login", 200}, {"", 37}}));
  EXPECT_DOUBLE_EQ(watch.GetTaskInfo()[1].GetTimeSeconds(), 0.2);

  EXPECT_EQ(watch.ShortSummary(), "StopWatch 'boot': running time (millis) = 337");
  // The layout is compared to the character: the times are not padded to a common width, so the 37
  // has the same two leading spaces as the 100, and the last line also ends in a line break.
  EXPECT_EQ(watch.PrettyPrint(),
            "StopWatch 'boot': running time (millis) = 337\n"
            "-----------------------------------------\n"
            "ms     %     Task name\n"
            "-----------------------------------------\n"
            "  100  29.67 %  load\n"
            "  200  59.35 %  login\n"
            "  37  10.98 %  \n");
  EXPECT_EQ(watch.ToString(),
            "StopWatch 'boot': running time (millis) = 337; [load] took 100  = 29.67 %; [login] took 200  = "
            "59.35 %; [] took 37  = 10.98 %");
}

// With a total of 0 each share is 0 / 0, which is NaN in floating point. It is printed as the bare
// word without a percent sign, and neither report throws.
TEST_F(StopWatchTest, TasksOfNoTimeShowNotANumberAsTheirShare) {
  ZuStopWatch watch;
  Task(watch, "a", 0);
  Task(watch, "b", 0);
  EXPECT_EQ(watch.PrettyPrint(),
            "StopWatch '': running time (millis) = 0\n"
            "-----------------------------------------\n"
            "ms     %     Task name\n"
            "-----------------------------------------\n"
            "  0  NaN  a\n"
            "  0  NaN  b\n");
  EXPECT_EQ(watch.ToString(),
            "StopWatch '': running time (millis) = 0; [a] took 0  = NaN; [b] took 0  = NaN");
}

// Tasks a and b add 30 + 50 = 80 to the total without being listed. When c is listed later its
// share is 20 / 100 = 20.00 %, although it is the only entry, so the listed shares need not add up
// to 100 %.
TEST_F(StopWatchTest, WithTheListOffTasksAreStillCountedAndSummed) {
  ZuStopWatch watch("quiet");
  watch.SetKeepTaskList(false);
  Task(watch, "a", 30);
  Task(watch, "b", 50);
  EXPECT_EQ(watch.GetTaskCount(), 2);
  EXPECT_EQ(watch.GetTotalTimeMillis(), 80);
  EXPECT_EQ(watch.GetLastTaskName(), "b");
  EXPECT_EQ(watch.PrettyPrint(), "StopWatch 'quiet': running time (millis) = 80\nNo task info kept");
  EXPECT_EQ(watch.ToString(), "StopWatch 'quiet': running time (millis) = 80; no task info kept");
  EXPECT_THROW(watch.GetTaskInfo(), std::logic_error);

  // Switched on again: only later tasks are listed; shares are of the whole total.
  watch.SetKeepTaskList(true);
  Task(watch, "c", 20);
  EXPECT_EQ(watch.GetTaskInfo(), (std::vector<ZuStopWatchTaskInfo>{{"c", 20}}));
  EXPECT_EQ(watch.ToString(), "StopWatch 'quiet': running time (millis) = 100; [c] took 20  = 20.00 %");
}

// A global C++ locale with a decimal comma, to show the format ignores it.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds the byte value 3, which stands for groups of three digits. A stream using
  // this locale would write 1234.56 as 1.234,56.
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(StopWatchTest, TheNumberFormatIsFixed) {
  // The locale object owns the facet and deletes it with its last reference, so there is no delete
  // here. The global locale is shared by the whole process and must be put back at the end, or
  // later tests would run with decimal commas.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double share;
    int decimals;
    const char* text;
  };
  // Halves are tested with values that binary floating point holds exactly: 0.03125 is 3.125 %,
  // which gives 3.13 where rounding to even would give 3.12, and 0.125 is 12.5 %, which gives 13
  // and not 12. A result that rounds to zero loses its minus sign: -0.00001 is -0.001 %, shown as
  // 0.00 %.
  const Case cases[] = {
      {0.0, 2, "0.00 %"},         {1.0, 2, "100.00 %"},
      {1.0 / 3, 2, "33.33 %"},    {0.03125, 2, "3.13 %"},     // an exact half: away from zero
      {0.125, 0, "13 %"},                                     // the same with no decimals
      {0.00124, 2, "0.12 %"},     {0.999999, 2, "100.00 %"},  // carried into a new digit
      {12.3456, 2, "1,234.56 %"}, {12345.6789, 1, "1,234,567.9 %"},
      {-0.25, 2, "-25.00 %"},     {-0.00001, 2, "0.00 %"},  // no sign on a zero
      {std::nan(""), 2, "NaN"},   {kInf, 2, "Infinity"},
      {-kInf, 2, "-Infinity"},
  };
  for (const Case& c : cases) {
    // EXPECT and not ASSERT: a failing case must not leave the test before the global locale is
    // restored.
    EXPECT_EQ(ZuStopWatchFormat::Percent(c.share, c.decimals), c.text) << c.share;
  }
  // Integer writes no group separators, unlike Percent, which puts a comma between thousands
  // whatever the locale says.
  EXPECT_EQ(ZuStopWatchFormat::Integer(-1234567), "-1234567");
  std::locale::global(previous);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
