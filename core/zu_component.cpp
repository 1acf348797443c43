#include "core/zu_component.h"

namespace ZuFramework {

void ZuComponent::PostConstruct() {
  logger_ = ZuLogger::GetLogger(*this);
  OnInitialize();
}

}  // namespace ZuFramework
