// SafeAreaAdaptiver: the process's safe area, computed once by the launch
// before the scripts start, and the component that fits an interface element
// into it.
//
//   SafeAreaAdaptiver::Initialize();                        // launch, step 3
//   engine::ScreenRect r = SafeAreaAdaptiver::ReferenceSafeArea();   // canvas units
//
// When the device is judged to have unsafe areas the safe area is a fixed
// model (a 1125 x 2436 phone whose safe part starts 72 px above the bottom and
// is 2262 px high) scaled to the screen's height over its full width; the
// platform's own safe area only decides whether there are unsafe areas.
// Main thread.
#pragma once

#include "core/zu_framework_setting.h"
#include "core/zu_logger.h"
#include "engine/component.h"
#include "engine/screen.h"

namespace ZuFramework {

class SafeAreaAdaptiver : public engine::Component {
 public:
  static constexpr float AspectRatioThreshold = 2.05f;
  static constexpr ZuVector2 ConstResolution{1125, 2436};
  static constexpr engine::ScreenRect ConstSafeArea{0, 72, 1125, 2262};

  // The device has unsafe areas; false until Initialize.
  static bool HasDangerArea() { return s_hasDangerArea; }
  // The safe rectangle in screen pixels (origin bottom-left); zero until Initialize.
  static engine::ScreenRect SafeArea() { return s_safeArea; }
  // The safe rectangle in canvas units; zero until Initialize.
  static engine::ScreenRect ReferenceSafeArea() { return s_referenceSafeArea; }
  static ZuVector2 resolution() { return s_resolution; }

  // Records the screen, decides whether it has unsafe areas, computes both
  // rectangles and logs one INFO line. The canvas height comes from the
  // framework settings' design resolution (ZuContext must exist).
  static void Initialize();
  // The same with the design resolution given.
  static void Initialize(ZuVector2 designResolution);

  // The platform reports a safe area: iOS, and Android when the system
  // version (NativeUtility::GetSystemVersion, the API level) reads as an
  // integer above 27.
  static bool SupportEngineSafeArea();
  // Android with a screen taller than 2.05 times its width.
  static bool IsIPhoneXLikeDevice();
  static engine::ScreenRect GetSafeArea();

  static IZuLogger& s_logger();
  // Everything back to zero; for tests.
  static void ResetForTests();

  // Wake: fits the element's anchors into SafeArea unless it is the whole screen.
  void Awake() override;
  // Sets the anchors of the object's rect transform to the area as fractions
  // of the screen captured by Initialize; the offsets stay as they are.
  void ApplySafeArea(engine::ScreenRect area);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  static inline bool s_hasDangerArea = false;
  static inline engine::ScreenRect s_safeArea{};
  static inline engine::ScreenRect s_referenceSafeArea{};
  static inline ZuVector2 s_resolution{};
};

}  // namespace ZuFramework
