#include "core/zu_system_info.h"

#include "engine/application.h"

namespace ZuFramework {

using engine::Application;
using engine::RuntimePlatform;

bool ZuSystemInfo::IsAndroid() {
  return Application::platform() == RuntimePlatform::Android;
}
bool ZuSystemInfo::IsiOS() {
  return Application::platform() == RuntimePlatform::IPhonePlayer;
}
bool ZuSystemInfo::IsMacOS() {
  const auto p = Application::platform();
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::OSXPlayer;
}
bool ZuSystemInfo::IsWebGL() {
  return Application::platform() == RuntimePlatform::WebGLPlayer;
}

}  // namespace ZuFramework
