// ZuContext: the process-wide handle on the dependency container that the
// start-up fills. Any code reaches a container-bound service through it.
//
//   auto settings = ZuContext::Resolve<ZuFrameworkSetting>();
//   auto plugins = ZuContext::Resolve<ZuPluginManager>();
//
// Made once by the start-up (the container creates it); until then Resolve
// fails with std::logic_error. Main thread.
#pragma once

#include <memory>
#include <stdexcept>

#include "core/zu_logger.h"
#include "di/container.h"
#include "di/lifecycle.h"
#include "di/signal_bus.h"

namespace ZuFramework {

class ZuContext : public di::IInitializable, public di::IDisposable, public di::ITickable {
 public:
  // Becomes Instance.
  ZuContext();
  ~ZuContext() override;
  ZuContext(const ZuContext&) = delete;
  ZuContext& operator=(const ZuContext&) = delete;

  static ZuContext* Instance() { return s_instance; }

  template <class T>
  static std::shared_ptr<T> Resolve() {
    ZuContext* context = s_instance;
    if (context == nullptr || context->Container == nullptr)
      throw std::logic_error("ZuContext is not created: the framework start-up has not reached it");
    return context->Container->Resolve<T>();
  }

  int FrameCount() const { return frameCount_; }

  // The container's lifecycle passes; nothing in the framework drives them.
  void Initialize() override;
  void Dispose() override;
  void Tick() override;

  // Filled by the container's member injection.
  std::shared_ptr<IZuLogger> logger;
  di::Container* Container = nullptr;
  std::shared_ptr<di::SignalBus> SignalBus;

  // Forgets the instance; for tests that make a new container.
  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline ZuContext* s_instance = nullptr;
  int frameCount_ = 0;
};

}  // namespace ZuFramework
