/*
 * Turns each log call into a ConsoleMessage and offers it first to standard error, then to the
 * threaded event on the calling thread, then to the main event on the main thread. The logging
 * methods all end in the three-argument Write, which keeps that order. Both events and the
 * standard error switches are shared by the whole process. A ConsoleCapture is one more handler of
 * the threaded event, storing copies under its own mutex.
 */
#include "engine/console.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "tasks/main_loop.h"

namespace engine {
namespace {

std::atomic<bool> g_stderrEnabled{true};
// A count rather than a flag, because silencing captures can overlap: with two alive, the end of
// one leaves 1 and standard error stays quiet.
std::atomic<int> g_silencers{0};
std::mutex g_stderrMutex;  // keeps lines from different threads whole

Event<const ConsoleMessage&>& ThreadedEvent() {
  // Built on first use, so code that logs during static initialisation finds the event ready.
  static Event<const ConsoleMessage&> event;
  return event;
}

Event<const ConsoleMessage&>& MainEvent() {
  static Event<const ConsoleMessage&> event;
  return event;
}

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle returns a malloc buffer, which is why the deleter is std::free.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return (status == 0 && out) ? std::string(out.get()) : std::string(name);
}

void WriteStderr(LogType type, const std::string& message, const std::string& stackTrace) {
  if (!g_stderrEnabled.load() || g_silencers.load() > 0) return;
  const char* prefix = "";
  switch (type) {
    case LogType::Log:
      break;
    case LogType::Warning:
      prefix = "Warning: ";
      break;
    case LogType::Error:
      prefix = "Error: ";
      break;
    case LogType::Exception:
      prefix = "Exception: ";
      break;
    case LogType::Assert:
      prefix = "Assert: ";
      break;
  }
  std::lock_guard lock(g_stderrMutex);
  // Whole messages (and traces), NUL bytes included.
  std::fputs(prefix, stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  if (!stackTrace.empty()) {
    std::fwrite(stackTrace.data(), 1, stackTrace.size(), stderr);
    std::fputc('\n', stderr);
  }
}

// A failing handler must not take the logging caller down with it.
void InvokeHandlers(Event<const ConsoleMessage&>& event, const ConsoleMessage& message) {
  try {
    event.Invoke(message);
  } catch (const std::exception& e) {
    // Goes to standard error directly: reporting through Write would raise the event again and
    // could call the same failing handler without end.
    WriteStderr(LogType::Error, "console handler failed: " + Console::Describe(e), {});
  } catch (...) {
    WriteStderr(LogType::Error, "console handler failed: unknown exception", {});
  }
}

}  // namespace

std::string_view ToString(LogType type) {
  switch (type) {
    case LogType::Log:
      return "Log";
    case LogType::Warning:
      return "Warning";
    case LogType::Error:
      return "Error";
    case LogType::Exception:
      return "Exception";
    case LogType::Assert:
      return "Assert";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Log";
}

void Console::Write(LogType type, std::string_view text) {
  Write(type, text, {});
}

void Console::Write(LogType type, std::string_view text, std::string_view stackTrace) {
  // Owns its text, since the caller's views may be gone by the time a posted job reads it.
  ConsoleMessage message{type, std::string(text), std::string(stackTrace)};
  WriteStderr(type, message.message, message.stackTrace);
  InvokeHandlers(ThreadedEvent(), message);
  // A line logged while the main event has no handler is not queued, so a handler added before the
  // next frame does not receive it.
  if (MainEvent().Count() == 0) return;
  auto& loop = tasks::MainLoop::Main();
  if (loop.IsMainThread()) {
    InvokeHandlers(MainEvent(), message);
  } else {
    // Runs after this call has returned, so the job takes the message with it. The handlers called
    // are those present when the job runs, not when the line was logged.
    loop.Post([message = std::move(message)] { MainEvent().Invoke(message); });
  }
}

void Console::Log(std::string_view message) {
  Write(LogType::Log, message);
}
void Console::Warning(std::string_view message) {
  Write(LogType::Warning, message);
}
void Console::Error(std::string_view message) {
  Write(LogType::Error, message);
}
void Console::Exception(std::exception_ptr error) {
  Write(LogType::Exception, Describe(error));
}
void Console::Exception(const std::exception& error) {
  Write(LogType::Exception, Describe(error));
}

std::string Console::Describe(const std::exception& error) {
  // typeid looks through the reference to the dynamic type, so a std::runtime_error passed as
  // std::exception is still named as std::runtime_error.
  return Demangle(typeid(error).name()) + ": " + error.what();
}

std::string Console::Describe(std::exception_ptr error) {
  if (!error) return "unknown exception: (none)";
  try {
    // An exception_ptr cannot be inspected directly; throwing it again lets the catch clauses sort
    // it.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Describe(e);
  } catch (...) {
    return "unknown exception";
  }
}

Event<const ConsoleMessage&>& Console::messageReceivedThreaded() {
  return ThreadedEvent();
}
Event<const ConsoleMessage&>& Console::messageReceived() {
  return MainEvent();
}

void Console::SetStderrEnabled(bool enabled) {
  g_stderrEnabled.store(enabled);
}
bool Console::stderrEnabled() {
  return g_stderrEnabled.load();
}

void Console::ResetForTests() {
  // Captures still alive lose their handler here and record nothing more. The silencer count
  // stays, because their destructors lower it.
  ThreadedEvent().Clear();
  MainEvent().Clear();
  g_stderrEnabled.store(true);
}

ConsoleCapture::ConsoleCapture(bool echoToStderr) : silenced_(!echoToStderr) {
  if (silenced_) g_silencers.fetch_add(1);
  token_ = ThreadedEvent().Add([this](const ConsoleMessage& message) {
    std::lock_guard lock(linesMutex_);
    lines_.push_back(message);
  });
}

ConsoleCapture::~ConsoleCapture() {
  // The handler holds `this`, so it leaves the event before the members it writes to are
  // destroyed.
  ThreadedEvent().Remove(token_);
  if (silenced_) g_silencers.fetch_sub(1);
}

std::vector<ConsoleMessage> ConsoleCapture::lines() const {
  std::lock_guard lock(linesMutex_);
  return lines_;
}

std::vector<std::string> ConsoleCapture::Messages(LogType type) const {
  std::lock_guard lock(linesMutex_);
  std::vector<std::string> out;
  for (const auto& line : lines_) {
    if (line.type == type) out.push_back(line.message);
  }
  return out;
}

std::size_t ConsoleCapture::Count(LogType type) const {
  // Messages takes linesMutex_, which is not recursive, so it must not be held here.
  return Messages(type).size();
}

bool ConsoleCapture::Contains(LogType type, std::string_view text) const {
  std::lock_guard lock(linesMutex_);
  for (const auto& line : lines_) {
    // An empty text is found in every line, which leaves only the type to decide.
    if (line.type == type && line.message.find(text) != std::string::npos) return true;
  }
  return false;
}

bool ConsoleCapture::Contains(std::string_view text) const {
  std::lock_guard lock(linesMutex_);
  for (const auto& line : lines_) {
    if (line.message.find(text) != std::string::npos) return true;
  }
  return false;
}

void ConsoleCapture::Clear() {
  std::lock_guard lock(linesMutex_);
  lines_.clear();
}

}  // namespace engine
