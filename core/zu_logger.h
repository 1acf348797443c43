// The framework's tagged logger. Every line reads
//   09:05:03.042+00[Info][Zu][AssetManager] message
// (UTC time, level, optional thread id, prefix, class and extra tags, message),
// and goes to every output of one process-wide list; by default the only
// output is the engine console.
//
//   IZuLogger& AssetManager::s_logger() {   // a class's logger, one form everywhere
//     static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AssetManager");
//     return *logger;
//   }
//   s_logger().Info("loaded");
//   s_logger().Debug([&] { return Expensive(); });   // built only when DEBUG passes
//   s_logger().Warn(ZuLogValues{"a", 1, nullptr, "b"});  // "a 1  b"
//   s_logger().Error("load failed", error);              // adds type, message, stack
//
// Loggers may be used from any thread. A log call never throws: a failing
// output is skipped for that line and the others still get it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/zu_log_level.h"
#include "core/zu_pool.h"
#include "di/container.h"

namespace engine {
class Object;
}

namespace ZuFramework {

using ZuMessageFactory = std::function<std::string()>;

// One entry of the value-list form: a value's text, or missing.
class ZuLogValue {
 public:
  ZuLogValue(std::nullptr_t) {}
  ZuLogValue(std::nullopt_t) {}
  ZuLogValue(const char* text) {
    if (text) text_ = text;
  }
  ZuLogValue(std::string_view text) : text_(std::string(text)) {}
  ZuLogValue(const std::string& text) : text_(text) {}
  ZuLogValue(const std::optional<std::string>& text) : text_(text) {}
  ZuLogValue(bool value) : text_(value ? "True" : "False") {}
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>)
      ZuLogValue(N value)
      : text_(Number(value)) {}
  ZuLogValue(char c) : text_(std::string(1, c)) {}

  const std::optional<std::string>& text() const { return text_; }

 private:
  template <class N>
  static std::string Number(N value) {
    if constexpr (std::is_floating_point_v<N>) {
      std::string s = std::to_string(value);
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    } else {
      return std::to_string(value);
    }
  }
  std::optional<std::string> text_;
};

struct ZuLogValues {
  ZuLogValues(std::initializer_list<ZuLogValue> list) : values(list) {}
  std::vector<ZuLogValue> values;
  // Each value's text, a blank before each one once the text is not empty.
  std::string Join() const;
};

// An exception that carries a stack trace for the log's exception block.
class IZuStackTraced {
 public:
  virtual ~IZuStackTraced() = default;
  virtual std::string StackTrace() const = 0;
};

class ZuTracedError : public std::runtime_error, public IZuStackTraced {
 public:
  ZuTracedError(const std::string& message, std::string stackTrace)
      : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
  std::string StackTrace() const override { return stackTrace_; }

 private:
  std::string stackTrace_;
};

class IZuLoggerOutput {
 public:
  virtual ~IZuLoggerOutput() = default;
  // Called from any thread with the finished text of a line (or a page).
  virtual void Log(ZuLogLevel level, std::string_view message, const engine::Object* target) = 0;
};

class IZuLogger {
 public:
  virtual ~IZuLogger() = default;

  // Each sets one tag on this logger and returns it; a shared logger changes
  // for all its users.
  virtual IZuLogger& WithExtraTag(std::string_view tag) = 0;
  virtual IZuLogger& WithPrefixTag(std::string_view tag) = 0;
  virtual IZuLogger& WithPrefixZuTag() = 0;

#define ZU_LOGGER_FORMS(Name, Level)                                                                \
  void Name(const ZuMessageFactory& factory) {                                                      \
    if (CanLog(Level)) Write(Level, factory ? SafeCall(factory) : std::string(), nullptr, nullptr); \
  }                                                                                                 \
  void Name(const ZuLogValues& values) {                                                            \
    if (CanLog(Level)) Write(Level, values.Join(), nullptr, nullptr);                               \
  }                                                                                                 \
  void Name(const std::exception& e) {                                                              \
    if (CanLog(Level)) Write(Level, e.what(), &e, nullptr);                                         \
  }                                                                                                 \
  void Name(std::string_view message, const std::exception& e) {                                    \
    if (CanLog(Level)) Write(Level, message, &e, nullptr);                                          \
  }                                                                                                 \
  void Name(std::string_view message) {                                                             \
    if (CanLog(Level)) Write(Level, message, nullptr, nullptr);                                     \
  }                                                                                                 \
  void Name(std::string_view message, const engine::Object* target) {                               \
    if (CanLog(Level)) Write(Level, message, nullptr, target);                                      \
  }

  ZU_LOGGER_FORMS(Debug, ZuLogLevel::DEBUG)
  ZU_LOGGER_FORMS(Info, ZuLogLevel::INFO)
  ZU_LOGGER_FORMS(Event, ZuLogLevel::EVENT)
  ZU_LOGGER_FORMS(Warn, ZuLogLevel::WARN)
  ZU_LOGGER_FORMS(Error, ZuLogLevel::ERROR)
#undef ZU_LOGGER_FORMS

  bool canLogDebug() const {
    return CanLog(ZuLogLevel::DEBUG);
  }
  bool canLogInfo() const {
    return CanLog(ZuLogLevel::INFO);
  }
  bool canLogWarn() const {
    return CanLog(ZuLogLevel::WARN);
  }
  bool canLogEvent() const {
    return CanLog(ZuLogLevel::EVENT);
  }
  bool canLogError() const {
    return CanLog(ZuLogLevel::ERROR);
  }

  // Writes msg when level passes the process-wide threshold.
  virtual void doLog(ZuLogLevel level, std::string_view msg) = 0;
  // The display text of levels 1 to 5, empty for any other number.
  virtual std::string getLevelDesc(ZuLogLevel level) const = 0;
  // Process-wide, not per logger.
  virtual void setLogLevel(ZuLogLevel level) = 0;

 protected:
  virtual bool CanLog(ZuLogLevel level) const = 0;
  virtual void Write(ZuLogLevel level, std::string_view msg, const std::exception* e,
                     const engine::Object* target) = 0;

 private:
  // A message factory that throws gives a line about that instead of an
  // exception out of the log call.
  static std::string SafeCall(const ZuMessageFactory& factory);
};

// Sends ERROR lines to the engine console as errors, WARN lines as warnings,
// every other level as plain messages.
class ZuEngineDebugLoggerOutput : public IZuLoggerOutput {
 public:
  void Log(ZuLogLevel level, std::string_view message, const engine::Object* target) override;
};

// A text builder of the logger's pool.
struct ZuTextBuilder {
  explicit ZuTextBuilder(int capacity) { text.reserve(static_cast<std::size_t>(capacity)); }
  std::string text;
};

class ZuLogger : public IZuLogger {
 public:
  static constexpr const char* ZU_TAG = "Zu";
  // The time pattern of every line: UTC, "HH:mm:ss.fff" then the offset's
  // signed hours ("+00").
  static constexpr const char* DateTimeFormat = "{0:HH\\:mm\\:ss\\.fffzz}";

  explicit ZuLogger(std::string tag) : Tag(std::move(tag)) {}

  // A new logger per call, tagged with the class name, without prefix or extra tag.
  static std::shared_ptr<ZuLogger> GetLogger(std::string_view tag);
  // A logger tagged with `tag` and the framework's prefix "Zu": what a
  // framework class's static members log through.
  static std::shared_ptr<ZuLogger> GetZuLogger(std::string_view tag);
  template <class T>
  static std::shared_ptr<ZuLogger> GetLogger() {
    return GetLogger(std::string_view(SimpleTypeName(typeid(T))));
  }
  // Tagged with the run-time class of obj.
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static std::shared_ptr<ZuLogger> GetLogger(
      const T& obj) {
    return GetLogger(std::string_view(SimpleTypeName(typeid(obj))));
  }
  // The class name without namespace or template arguments ("AssetManager").
  static std::string SimpleTypeName(const std::type_info& type);

  // Writes "Set Log level to ==> <NAME>" (the number for a value without a
  // member) to the engine console, then sets the threshold. 6 or more
  // silences every level.
  static void SetLevel(ZuLogLevel level);
  static ZuLogLevel GetLevel() { return static_cast<ZuLogLevel>(s_level.load(std::memory_order_relaxed)); }
  // Appends the output unless the list already holds it.
  static void AddLoggerOutput(std::shared_ptr<IZuLoggerOutput> output);
  // A snapshot of the output list, in order.
  static std::vector<std::shared_ptr<IZuLoggerOutput>> GetLoggerOutputList();
  static void SetLogThreadIdEnable(bool enabled) { s_logThreadIdEnabled.store(enabled); }
  static bool IsLogThreadIdEnabled() { return s_logThreadIdEnabled.load(); }

  // Formatting settings; readable and writable from any thread.
  static bool IsStackTraceLengthLimited() { return s_stackLimited.load(); }
  static void SetStackTraceLengthLimited(bool on) { s_stackLimited.store(on); }
  static int MaxStackTraceLength() { return s_maxStack.load(); }
  static void SetMaxStackTraceLength(int n) { s_maxStack.store(n); }
  static bool IsAndroidPagingEnabled() { return s_paging.load(); }
  static void SetAndroidPagingEnabled(bool on) { s_paging.store(on); }
  static int AndroidPageLength() { return s_pageLength.load(); }
  static void SetAndroidPageLength(int n) { s_pageLength.store(n); }

  // Pool of text builders: made with room for 8192 characters, at most 100 kept.
  static ZuPool<ZuTextBuilder>& StringBuilderPool();

  // Every static setting back to its default and the output list back to
  // the engine console alone; for tests.
  static void ResetForTests();
  // Empties the output list, the engine console included; for tests and
  // benchmarks that measure a line without the console.
  static void ClearLoggerOutputsForTests();

  IZuLogger& WithExtraTag(std::string_view tag) override;
  IZuLogger& WithPrefixTag(std::string_view tag) override;
  IZuLogger& WithPrefixZuTag() override;
  void doLog(ZuLogLevel level, std::string_view msg) override;
  std::string getLevelDesc(ZuLogLevel level) const override;
  void setLogLevel(ZuLogLevel level) override { SetLevel(level); }

  const std::string& tag() const { return Tag; }
  std::string prefixTag() const;
  std::string extraTag() const;

  // Binds IZuLogger, transient: every object the container fills gets a
  // logger tagged with its class name, with the "Zu" prefix when the class's
  // namespace begins with "ZuFramework". Member injection only.
  class Installer : public di::Installer {
   public:
    void InstallBindings() override;
  };

 protected:
  bool CanLog(ZuLogLevel level) const override {
    return static_cast<int>(level) >= s_level.load(std::memory_order_relaxed);
  }
  void Write(ZuLogLevel level, std::string_view msg, const std::exception* e,
             const engine::Object* target) override;

 private:
  static void Emit(const std::vector<std::shared_ptr<IZuLoggerOutput>>& outputs, ZuLogLevel level,
                   std::string_view text, const engine::Object* target);

  const std::string Tag;
  mutable std::mutex tagsMutex_;
  std::string _prefixTag;  // guarded by tagsMutex_
  std::string _extraTag;   // guarded by tagsMutex_

  static inline std::atomic<int> s_level{static_cast<int>(ZuLogLevel::DEBUG)};
  static inline std::atomic<bool> s_logThreadIdEnabled{false};
  static inline std::atomic<bool> s_stackLimited{true};
  static inline std::atomic<int> s_maxStack{4096};
  static inline std::atomic<bool> s_paging{true};
  static inline std::atomic<int> s_pageLength{900};
};

}  // namespace ZuFramework
