// Calls into the Android side from the kit: the calling worker thread is
// attached to the Java VM for the call, counted per thread, and a Java class
// handle is open while the call runs.
//
//   std::int64_t ms = ZuNativeUtils::WrapJNIHandle("android.os.SystemClock", [](const engine::JavaClass& c) {
//     return c.CallStatic<std::int64_t>("elapsedRealtime");
//   });
//
// The count is the framework's (ZuAndroidJniUtils), so a kit call nested in
// a framework call, or the reverse, attaches once and detaches when the
// outermost call ends. The main thread (AsyncUtils::IsInMainThread) is never
// attached and its count never touched. Errors (a Java exception, a class
// that cannot be found) reach the caller after the handle is released and
// the thread detached. Any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/java_bridge.h"

namespace Zuvanti::Tessel::Core {

// What a call may give: nothing, a Java boolean, int or long, or a Java
// string (an object reference that may be null).
template <class R>
concept ZuJniResult = std::is_void_v<R> || std::same_as<R, bool> || std::same_as<R, std::int32_t> ||
    std::same_as<R, std::int64_t> || std::same_as<R, std::optional<std::string>>;

class ZuNativeUtils {
 public:
  // The counted attach and detach of the calling thread; pairs on one thread.
  static void AttachJNI();
  static void DetachJNI();
  // The calling thread's count of open attachments.
  static int InvokingCount();

  // Attach, open the class handle, run func with it, release the handle,
  // detach: the last two also when opening or func fails.
  template <class F>
  requires ZuJniResult<std::invoke_result_t<F&, const engine::JavaClass&>>
  static auto WrapJNIHandle(std::string_view javaClassName, F func) {
    AttachJNI();
    struct DetachOnExit {
      ~DetachOnExit() { DetachJNI(); }
    } detach;
    const engine::JavaClass handle{std::string(javaClassName)};  // released before the detach
    return func(handle);
  }
};

}  // namespace Zuvanti::Tessel::Core
