#include "engine/local_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "engine/engine.h"

namespace engine {

namespace {

using std::chrono::milliseconds;

struct SetMoment {
  LocalTime at;
  double realtime = 0;  // the engine's unscaled time when it was set
};

std::optional<SetMoment> g_set;  // main thread only

LocalTime DeviceNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = std::chrono::duration_cast<milliseconds>(now.time_since_epoch());
  return LocalTime(sinceEpoch + std::chrono::seconds(local.tm_gmtoff));
}

}  // namespace

LocalTime LocalClock::Now() {
  if (!g_set) return DeviceNow();
  const double elapsed = std::max(0.0, Time::realtimeSinceStartup() - g_set->realtime);
  return g_set->at + milliseconds(std::llround(elapsed * 1000));
}

void LocalClock::SetForTests(LocalTime now) {
  g_set = SetMoment{now, Time::realtimeSinceStartup()};
}

void LocalClock::ResetForTests() {
  g_set.reset();
}

LocalTime MakeLocalTime(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  using namespace std::chrono;
  const local_days first{std::chrono::year{year} / std::chrono::month{month} / 1};
  return first + days{static_cast<int>(day) - 1} + hours{hour} + minutes{minute} + seconds{second};
}

std::string FormatLocalTime(LocalTime time) {
  using namespace std::chrono;
  const local_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace engine
