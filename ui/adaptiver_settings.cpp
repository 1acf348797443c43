/*
 * Keeps no state: the setter drops its argument.
 */
#include "ui/adaptiver_settings.h"

namespace ZuFramework {

bool AdaptiverSettings::SimulateSafeAreaInEditor() {
  return false;
}

void AdaptiverSettings::SetSimulateSafeAreaInEditor(bool /*on*/) {}

}  // namespace ZuFramework
