// The kit's own tagged logger (separate from the framework's ZuLogger, with
// its own level numbers). A line reads
//   08:05:09.042+00[Warning][F:12][T:3][Tessel][TesselContext][extra] message
// (UTC time from the kit's clock, level, optional frame and thread parts,
// the prefix, class and extra tags where not blank, the message), then for
// an error its type, message and stack trace; it goes to every output of one
// process-wide list, by default the engine console.
//
//   static IZuLogger& log = ZuLogger::ClassLogger("TesselContext");   // prefix "Tessel"
//   log.Warn("no config");
//   log.Debug([&] { return Expensive(); });   // built only when DEBUG passes
//   log.Error("upload failed", error);          // adds type, message and stack
//
// Any thread. Unlike the framework's logger, failures are not swallowed: an
// output or a message factory that throws ends the line and the exception
// reaches the caller of the log call.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "tessel/zu_log_level.h"
#include "tessel/zu_pool.h"

namespace Zuvanti::Tessel::Core {

using ZuMessageFactory = std::function<std::string()>;

class IZuLoggerOutput {
 public:
  virtual ~IZuLoggerOutput() = default;
  // Any thread: the finished text of a line, or of one page of a long line.
  virtual void Log(ZuLogLevel level, std::string_view text) = 0;
};

class IZuLogger {
 public:
  virtual ~IZuLogger() = default;

  // Each stores the tag in this logger and returns it; everyone holding the
  // logger sees the change.
  virtual IZuLogger& WithExtraTag(std::string_view tag) = 0;
  virtual IZuLogger& WithPrefixTag(std::string_view tag) = 0;

  // The factory form builds the message only when the level passes; the
  // error forms without a message write the tags and the error lines only.
#define ZU_TESSEL_LOGGER_FORMS(Name, Level)                                      \
  void Name(const ZuMessageFactory& factory) {                                   \
    if (CanLog(Level)) Log(Level, factory ? factory() : std::string(), nullptr); \
  }                                                                              \
  void Name(std::string_view message) {                                          \
    Log(Level, message, nullptr);                                                \
  }                                                                              \
  void Name(const std::exception& error) {                                       \
    Log(Level, {}, &error);                                                      \
  }                                                                              \
  void Name(std::string_view message, const std::exception& error) {             \
    Log(Level, message, &error);                                                 \
  }

  ZU_TESSEL_LOGGER_FORMS(Debug, ZuLogLevel::DEBUG)
  ZU_TESSEL_LOGGER_FORMS(Info, ZuLogLevel::INFO)
  ZU_TESSEL_LOGGER_FORMS(Event, ZuLogLevel::EVENT)
  ZU_TESSEL_LOGGER_FORMS(Warn, ZuLogLevel::WARN)
  ZU_TESSEL_LOGGER_FORMS(Error, ZuLogLevel::ERROR)
#undef ZU_TESSEL_LOGGER_FORMS

  // True when the process-wide level lets that level through.
  bool canLogDebug() const {
    return CanLog(ZuLogLevel::DEBUG);
  }
  bool canLogInfo() const {
    return CanLog(ZuLogLevel::INFO);
  }
  bool canLogEvent() const {
    return CanLog(ZuLogLevel::EVENT);
  }
  bool canLogWarn() const {
    return CanLog(ZuLogLevel::WARN);
  }
  bool canLogError() const {
    return CanLog(ZuLogLevel::ERROR);
  }

  // Writes one line unless the level is below the process-wide level;
  // message and error may be absent (empty, null).
  virtual void Log(ZuLogLevel level, std::string_view message, const std::exception* error) = 0;

 protected:
  virtual bool CanLog(ZuLogLevel level) const = 0;
};

// Sends ERROR to the engine console's error log, WARN to its warning log and
// DEBUG, INFO and EVENT to its plain log.
class ZuConsoleLoggerOutput : public IZuLoggerOutput {
 public:
  void Log(ZuLogLevel level, std::string_view text) override;
};

// A text builder of the logger's pool.
struct ZuStringBuilder {
  explicit ZuStringBuilder(int capacity) { text.reserve(static_cast<std::size_t>(capacity)); }
  std::string text;
};

class ZuLogger : public IZuLogger {
 public:
  static constexpr const char* TESSEL_TAG = "Tessel";
  static constexpr const char* DEFAULT_DATE_TIME_FORMAT = "{0:HH\\:mm\\:ss\\.fffzz}";

  explicit ZuLogger(std::string tag) : Tag(std::move(tag)) {}

  // A new logger per call, tagged with `tag`, without prefix or extra tag.
  static std::shared_ptr<ZuLogger> GetLogger(std::string_view tag);
  // Tagged with the simple name of T ("TesselContext").
  template <class T>
  static std::shared_ptr<ZuLogger> GetLogger() {
    return GetLogger(std::string_view(SimpleTypeName(typeid(T))));
  }
  // Tagged with the simple name of obj's run-time class.
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static std::shared_ptr<ZuLogger> GetLogger(
      const T& obj) {
    return GetLogger(std::string_view(SimpleTypeName(typeid(obj))));
  }
  // A kit class's logger: tagged `tag`, prefix "Tessel". Never destroyed, so
  // pool threads may still log while the process ends; hold it in a
  // function-local static (`static IZuLogger& s_logger()`).
  static IZuLogger& ClassLogger(std::string_view tag);
  // The class name without namespace or template arguments.
  static std::string SimpleTypeName(const std::type_info& type);

  // Writes "Set Log level to ==> <NAME>" to the engine console's warning log,
  // whatever the old and new level, then sets the process-wide level.
  static void SetLevel(ZuLogLevel level);
  static ZuLogLevel GetLevel() { return static_cast<ZuLogLevel>(s_level.load(std::memory_order_relaxed)); }

  // A snapshot of the output list, in order.
  static std::vector<std::shared_ptr<IZuLoggerOutput>> GetLoggerOutputList();
  // Appends the output unless the list holds it already.
  static void AddLoggerOutput(std::shared_ptr<IZuLoggerOutput> output);
  static void SetLogThreadIdEnable(bool enabled) { s_threadId.store(enabled, std::memory_order_relaxed); }
  static void SetLogFrameSeqNumberEnable(bool enabled) {
    s_frameSeq.store(enabled, std::memory_order_relaxed);
  }

  // Formatting settings, readable and writable from any thread; a change
  // reaches other threads' next lines.
  static std::string DateTimeFormat();
  // A composite pattern with one placeholder {0} or {0:custom}; the custom
  // part takes the usual date and time letters (docs/tessel.md).
  static void SetDateTimeFormat(std::string_view format);
  static bool IsStackTraceLengthLimited() { return s_stackLimited.load(std::memory_order_relaxed); }
  static void SetIsStackTraceLengthLimited(bool on) { s_stackLimited.store(on, std::memory_order_relaxed); }
  static int MaxStackTraceLength() { return s_maxStack.load(std::memory_order_relaxed); }
  static void SetMaxStackTraceLength(int n) { s_maxStack.store(n, std::memory_order_relaxed); }
  static bool IsAndroidPagingEnabled() { return s_paging.load(std::memory_order_relaxed); }
  static void SetIsAndroidPagingEnabled(bool on) { s_paging.store(on, std::memory_order_relaxed); }
  static int AndroidPageLength() { return s_pageLength.load(std::memory_order_relaxed); }
  static void SetAndroidPageLength(int n) { s_pageLength.store(n, std::memory_order_relaxed); }

  // Text builders with room for 8192 characters; none made ahead, at most
  // 100 kept, each cleared when it comes back.
  static ZuPool<ZuStringBuilder>& StringBuilderPool();

  // Every setting back to its initial value and the output list back to the
  // engine console alone; for tests.
  static void ResetForTests();
  // Empties the output list; for tests and benchmarks that measure a line
  // without the console.
  static void ClearLoggerOutputsForTests();

  IZuLogger& WithExtraTag(std::string_view tag) override;
  IZuLogger& WithPrefixTag(std::string_view tag) override;
  void Log(ZuLogLevel level, std::string_view message, const std::exception* error) override;

  const std::string& tag() const { return Tag; }

 protected:
  bool CanLog(ZuLogLevel level) const override {
    return static_cast<int>(level) >= s_level.load(std::memory_order_relaxed);
  }

 private:
  void AppendTags(std::string& text) const;

  const std::string Tag;
  mutable std::mutex tagsMutex_;
  std::string extraTag_;   // guarded by tagsMutex_
  std::string prefixTag_;  // guarded by tagsMutex_

  static inline std::atomic<int> s_level{static_cast<int>(ZuLogLevel::DEBUG)};
  static inline std::atomic<bool> s_threadId{false};
  static inline std::atomic<bool> s_frameSeq{false};
  static inline std::atomic<bool> s_stackLimited{true};
  static inline std::atomic<int> s_maxStack{4096};
  static inline std::atomic<bool> s_paging{true};
  static inline std::atomic<int> s_pageLength{900};
};

// Logs the exception inside `error` at error level, when that level is on;
// one of no standard type as the line `nonStandard`. The error hook of the
// kit's main-thread queues.
void LogErrorOf(IZuLogger& logger, std::exception_ptr error, std::string_view nonStandard);

}  // namespace Zuvanti::Tessel::Core
