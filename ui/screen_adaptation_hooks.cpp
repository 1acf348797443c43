/*
 * Gives Utility two callbacks rather than two values, so the canvas size is worked out from the
 * screen at each call.
 */
#include "ui/screen_adaptation_hooks.h"

#include "core/utility.h"
#include "ui/safe_area_adaptiver.h"
#include "ui/screen_adaptiver.h"

namespace ZuFramework::UI {

void InstallScreenAdaptation() {
  Utility::SetScreenAdaptation({[] { return SafeAreaAdaptiver::ReferenceSafeArea(); },
                                [] { return ScreenAdaptiver::GetCanvasSize(); }});
}

}  // namespace ZuFramework::UI
