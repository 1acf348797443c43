#include "core/zu_native_utils.h"

#include "engine/handheld.h"

namespace ZuFramework {

void ZuNativeUtils::Vibrate() {
  engine::Handheld::Vibrate();
}

}  // namespace ZuFramework
