#include "core/zu_context.h"

#include "engine/engine.h"

namespace ZuFramework {

ZuContext::ZuContext() {
  s_instance = this;
}

ZuContext::~ZuContext() {
  // The container owns the context; once it is gone no dangling Instance stays.
  if (s_instance == this) s_instance = nullptr;
}

void ZuContext::Initialize() {
  if (logger) logger->Info("initialize");
}

void ZuContext::Dispose() {
  if (logger) logger->Info("dispose");
}

void ZuContext::Tick() {
  frameCount_ = static_cast<int>(engine::Time::frameCount());
}

}  // namespace ZuFramework
