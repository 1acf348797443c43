/*
 * Times one task at a time as the difference of two uptime reads and turns the results into text.
 * Start notes the time and the name; Stop makes a finished task of them, adds its milliseconds to
 * the total and, with the list on, appends it to the list the reports walk. A report divides each
 * kept task by the total, then has the share formatted digit by digit. State checks and the clock
 * read come before the first field changes, so a call that throws there leaves the watch as it
 * was.
 */
#include "tessel/zu_stop_watch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

namespace {

// Adds one to a string of decimal digits ("0999" -> "1000", "99" -> "100").
void IncrementDigits(std::string& digits) {
  // The carry moves left, turning nines into zeros, until a digit can absorb it; when none can,
  // the string grows by one digit.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// "1234567" -> "1,234,567".
std::string GroupThousands(const std::string& digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits still to write are a multiple of three: of
    // seven, at i = 1 (six left) and i = 4 (three left). The test on i keeps a six-digit number
    // from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string ZuStopWatchFormat::Integer(std::int64_t value) {
  return std::to_string(value);
}

// Works on the decimal text: 0.03125 with 2 decimals keeps "0" + "0312", the next digit 5 rounds
// that to "00313", and the split before the last two digits gives "3.13 %". decimals must lie
// between 0 and 37, so that the digit deciding the rounding is among the 40 written.
std::string ZuStopWatchFormat::Percent(double share, int decimals) {
  if (std::isnan(share)) return "NaN";
  if (std::isinf(share)) return share > 0 ? "Infinity" : "-Infinity";
  // The share's decimal digits, exact far beyond the kept ones; the percent
  // is the same digits with the point moved two places, so no rounding error
  // of a multiplication by 100 creeps in. Locale-free (std::to_chars).
  constexpr int kDigits = 40;
  // The largest double has 309 integer digits; with the point and 40 decimals that is 350
  // characters, so the conversion fits.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(share), std::chars_format::fixed, kDigits);
  const std::string text(buffer, written.ptr);
  const std::size_t point = text.find('.');
  const std::string fraction = text.substr(point + 1);
  std::string digits = text.substr(0, point) + fraction.substr(0, 2 + static_cast<std::size_t>(decimals));
  if (fraction[2 + static_cast<std::size_t>(decimals)] >= '5') IncrementDigits(digits);

  // Measured after rounding, since a carry can add a digit: 9.99999 with 2 decimals goes from
  // "99999" to "100000", which leaves "1000" before the point.
  const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
  std::string integer = digits.substr(0, integerLength);
  // Drops leading zeros but keeps the last digit; for "000" the search finds nothing and the
  // minimum picks size - 1, leaving "0".
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string result = GroupThousands(integer);
  if (decimals > 0) result += '.' + digits.substr(integerLength);
  // A negative share that rounds to nothing loses its sign: -0.00001 with 2 decimals prints "0.00
  // %".
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (share < 0 && !zero) result.insert(result.begin(), '-');
  return result + " %";
}

ZuStopWatch& ZuStopWatch::Start(std::string taskName) {
  if (isRunning_) throw std::logic_error("Can't start StopWatch: it's already running");
  _startTimeMillis = ZuTimeUtils::GetUptime();
  isRunning_ = true;
  _currentTaskName = std::move(taskName);
  return *this;
}

ZuStopWatch& ZuStopWatch::Stop() {
  if (!isRunning_) throw std::logic_error("Can't stop StopWatch: it's not running");
  const std::int64_t elapsed = ZuTimeUtils::GetUptime() - _startTimeMillis;
  _totalTimeMillis += elapsed;
  // Replaced whether or not the list is kept, so the last-task reads work even while GetTaskInfo
  // throws.
  _lastTaskInfo.emplace(_currentTaskName.value_or(std::string()), elapsed);
  if (_keepTaskList) TaskList.push_back(*_lastTaskInfo);
  isRunning_ = false;
  ++_taskCount;
  _currentTaskName.reset();
  return *this;
}

std::int64_t ZuStopWatch::GetLastTaskTimeMillis() const {
  if (!_lastTaskInfo) throw std::logic_error("No tasks run: can't get last task interval");
  return _lastTaskInfo->GetTimeMillis();
}

// The reference points into _lastTaskInfo, which the next Stop rebuilds; copy the name to keep it
// longer. The same holds for GetLastTaskInfo.
const std::string& ZuStopWatch::GetLastTaskName() const {
  if (!_lastTaskInfo) throw std::logic_error("No tasks run: can't get last task name");
  return _lastTaskInfo->GetTaskName();
}

const ZuStopWatchTaskInfo& ZuStopWatch::GetLastTaskInfo() const {
  if (!_lastTaskInfo) throw std::logic_error("No tasks run: can't get last task info");
  return *_lastTaskInfo;
}

std::vector<ZuStopWatchTaskInfo> ZuStopWatch::GetTaskInfo() const {
  if (!_keepTaskList) throw std::logic_error("Task info is not being kept!");
  return TaskList;
}

// The total also counts tasks finished while the list was off, so the printed shares may add up to
// less than 100 %. Tasks of 30 and 90 ms give the first 0.03 / 0.12, printed as "25.00 %".
double ZuStopWatch::ShareOf(const ZuStopWatchTaskInfo& task) const {
  const double total = GetTotalTimeSeconds();
  const double seconds = task.GetTimeSeconds();
  // Spelled out for a zero total, where the division's IEEE result (0 / 0 is
  // not a number) is what the reports show.
  if (total == 0) {
    return seconds == 0 ? std::numeric_limits<double>::quiet_NaN()
                        : std::copysign(std::numeric_limits<double>::infinity(), seconds);
  }
  return seconds / total;
}

std::string ZuStopWatch::ShortSummary() const {
  return "StopWatch '" + Id + "': running time (millis) = " + ZuStopWatchFormat::Integer(_totalTimeMillis);
}

std::string ZuStopWatch::PrettyPrint() const {
  std::string text = ShortSummary() + "\n";
  // The flag is read at the time of the report: switching it off hides tasks kept earlier, and
  // switching it on again shows them.
  if (!_keepTaskList) return text + "No task info kept";
  text += "-----------------------------------------\n";
  text += "ms     %     Task name\n";
  text += "-----------------------------------------\n";
  for (const ZuStopWatchTaskInfo& task : TaskList) {
    text += "  " + ZuStopWatchFormat::Integer(task.GetTimeMillis());
    text += "  " + ZuStopWatchFormat::Percent(ShareOf(task), 2);
    text += "  " + task.GetTaskName() + "\n";
  }
  return text;
}

std::string ZuStopWatch::ToString() const {
  std::string text = ShortSummary();
  if (!_keepTaskList) return text + "; no task info kept";
  for (const ZuStopWatchTaskInfo& task : TaskList) {
    text += "; [" + task.GetTaskName() + "] took " + ZuStopWatchFormat::Integer(task.GetTimeMillis()) +
            "  = " + ZuStopWatchFormat::Percent(ShareOf(task), 2);
  }
  return text;
}

}  // namespace Zuvanti::Tessel::Core
