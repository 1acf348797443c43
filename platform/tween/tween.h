// The tween library's entry: its one-time initialisation. The launch calls
// it once, with the defaults, before the components exist.
//
//   tween::Tween::Init();                      // defaults
//   bool ready = tween::Tween::initialized();
#pragma once

#include <optional>

namespace tween {

class Tween {
 public:
  // Sets the library up; each optional start setting left out keeps its
  // default. A second call does nothing. Main thread.
  static void Init(std::optional<bool> recycleAllByDefault = std::nullopt,
                   std::optional<bool> useSafeMode = std::nullopt,
                   std::optional<int> logBehaviour = std::nullopt);
  static bool initialized();
  static bool recycleAllByDefault();
  static bool useSafeMode();
  static int logBehaviour();
  // Back to not initialised; for tests.
  static void ResetForTests();
};

}  // namespace tween
