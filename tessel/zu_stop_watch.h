// Times a sequence of named tasks on the kit's uptime clock and reports each
// task's share of the total.
//
//   ZuStopWatch watch("boot");
//   watch.Start("load config");  ...  watch.Stop();
//   watch.Start("login");        ...  watch.Stop();
//   log.Info(watch.PrettyPrint());   // a table of milliseconds, shares and names
//
// Misuse (Stop without Start, a second Start, last-task reads before the
// first Stop, GetTaskInfo with the list off) is std::logic_error and leaves
// the stopwatch as it was. Numbers are written in one fixed format whatever
// the process locale (docs/tessel.md). Not shared between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zuvanti::Tessel::Core {

class ZuStopWatchTaskInfo {
 public:
  ZuStopWatchTaskInfo(std::string taskName, std::int64_t timeMillis)
      : TaskName(std::move(taskName)), TimeMillis(timeMillis) {}

  const std::string& GetTaskName() const { return TaskName; }
  std::int64_t GetTimeMillis() const { return TimeMillis; }
  double GetTimeSeconds() const { return static_cast<double>(TimeMillis) / 1000.0; }

  friend bool operator==(const ZuStopWatchTaskInfo&, const ZuStopWatchTaskInfo&) = default;

 private:
  std::string TaskName;
  std::int64_t TimeMillis;
};

class ZuStopWatch {
 public:
  ZuStopWatch() = default;
  explicit ZuStopWatch(std::string id) : Id(std::move(id)) {}

  // The stopwatch's name in its reports.
  const std::string Id;

  // Whether finished tasks are kept for the reports (on at construction).
  void SetKeepTaskList(bool keepTaskList) { _keepTaskList = keepTaskList; }

  ZuStopWatch& Start() { return Start(std::string()); }
  ZuStopWatch& Start(std::string taskName);
  ZuStopWatch& Stop();
  bool isRunning() const { return isRunning_; }

  std::int64_t GetLastTaskTimeMillis() const;
  const std::string& GetLastTaskName() const;
  const ZuStopWatchTaskInfo& GetLastTaskInfo() const;
  std::int64_t GetTotalTimeMillis() const { return _totalTimeMillis; }
  double GetTotalTimeSeconds() const { return static_cast<double>(_totalTimeMillis) / 1000.0; }
  std::int32_t GetTaskCount() const { return _taskCount; }
  // A copy of the kept tasks, in the order they finished.
  std::vector<ZuStopWatchTaskInfo> GetTaskInfo() const;

  // "StopWatch '<id>': running time (millis) = <total>"
  std::string ShortSummary() const;
  // The summary, then a table of each kept task's milliseconds, share and name.
  std::string PrettyPrint() const;
  // The summary, then "; [<name>] took <ms>  = <share>" for each kept task.
  std::string ToString() const;

 private:
  // Each task's seconds over the total seconds (not a number when the total is 0).
  double ShareOf(const ZuStopWatchTaskInfo& task) const;

  std::vector<ZuStopWatchTaskInfo> TaskList;
  bool _keepTaskList = true;
  std::int64_t _startTimeMillis = 0;
  std::optional<std::string> _currentTaskName;
  std::optional<ZuStopWatchTaskInfo> _lastTaskInfo;
  std::int32_t _taskCount = 0;
  std::int64_t _totalTimeMillis = 0;
  bool isRunning_ = false;
};

// The stopwatch's number format, the same under every locale: digits with
// "," between thousands, "." before the decimals, rounded half away from
// zero, " %" after a share; "NaN", "Infinity" and "-Infinity" alone.
struct ZuStopWatchFormat {
  // The share (1.0 is 100 %) with `decimals` decimals: "12.50 %".
  static std::string Percent(double share, int decimals);
  // Plain decimal: "-42".
  static std::string Integer(std::int64_t value);
};

}  // namespace Zuvanti::Tessel::Core
