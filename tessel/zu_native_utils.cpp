/*
 * Forwards the counted attach and detach to the framework's JNI helper; both make the same
 * main-thread test, so a pair on one thread stays balanced.
 */
#include "tessel/zu_native_utils.h"

#include "core/zu_android_jni_utils.h"
#include "tessel/async_utils.h"

namespace Zuvanti::Tessel::Core {

void ZuNativeUtils::AttachJNI() {
  if (AsyncUtils::IsInMainThread()) return;
  ZuFramework::ZuAndroidJniUtils::Attach();
}

void ZuNativeUtils::DetachJNI() {
  if (AsyncUtils::IsInMainThread()) return;
  ZuFramework::ZuAndroidJniUtils::Detach();
}

int ZuNativeUtils::InvokingCount() {
  return ZuFramework::ZuAndroidJniUtils::InvokingCount();
}

}  // namespace Zuvanti::Tessel::Core
