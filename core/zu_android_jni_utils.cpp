#include "core/zu_android_jni_utils.h"

#include "core/zu_async_utils.h"
#include "engine/java_bridge.h"

namespace ZuFramework {

void ZuAndroidJniUtils::RunInJNIAttached(const std::function<void()>& action) {
  Attach();
  struct DetachOnExit {
    ~DetachOnExit() { Detach(); }
  } guard;
  if (action) action();
}

void ZuAndroidJniUtils::Attach() {
  if (ZuAsyncUtils::IsInEngineThread()) return;
  // The attach's result is not examined: an attached thread stays usable.
  if (s_jniInvokingCount == 0) engine::JavaVm::Instance().AttachCurrentThread();
  ++s_jniInvokingCount;
}

void ZuAndroidJniUtils::Detach() {
  if (ZuAsyncUtils::IsInEngineThread()) return;
  if (--s_jniInvokingCount == 0) engine::JavaVm::Instance().DetachCurrentThread();
}

}  // namespace ZuFramework
