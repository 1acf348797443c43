// AdaptiverSettings: the adaptation's editor switch. Simulating a safe area
// is an editor feature; in the built client the switch always reads false and
// writing it does nothing.
//
//   if (AdaptiverSettings::SimulateSafeAreaInEditor()) { ... }   // never in the client
#pragma once

namespace ZuFramework {

class AdaptiverSettings {
 public:
  static bool SimulateSafeAreaInEditor();
  static void SetSimulateSafeAreaInEditor(bool on);
};

}  // namespace ZuFramework
