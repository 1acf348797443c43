// Brackets a call into Java with an attach to and a detach from the Java VM,
// counted per thread: nested calls on a worker attach once (outermost call)
// and detach once (when it ends). The main thread is never touched.
//
//   ZuAndroidJniUtils::RunInJNIAttached([] { engine::JavaClass("com.x.Kit").CallStatic("start"); });
//   bool on = ZuAndroidJniUtils::RunInJNIAttached<bool>([] { return ...; });
//
// The detach step runs also when the call throws; the exception then goes on
// to the caller. Any thread.
#pragma once

#include <functional>
#include <stdexcept>
#include <utility>

namespace ZuFramework {

class ZuAndroidJniUtils {
 public:
  // Without an action: only the attach and detach steps.
  static void RunInJNIAttached(const std::function<void()>& action = {});

  // The function must be given; a missing one is std::bad_function_call,
  // raised after the detach step.
  template <class T>
  static T RunInJNIAttached(const std::function<T()>& function) {
    Attach();
    struct DetachOnExit {
      ~DetachOnExit() { Detach(); }
    } guard;
    if (!function) throw std::bad_function_call();
    return function();
  }

  // How many attached calls are open on the calling thread.
  static int InvokingCount() { return s_jniInvokingCount; }

  // The two counted steps RunInJNIAttached brackets its call with, for
  // bridges of their own (the service-platform kit's) that must share this
  // thread's count, since the VM's own attach is not counted. Call them in
  // pairs on one thread; on the main thread both do nothing.
  static void Attach();
  static void Detach();

 private:
  static inline thread_local int s_jniInvokingCount = 0;
};

}  // namespace ZuFramework
