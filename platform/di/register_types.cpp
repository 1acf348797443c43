#include "di/register.h"

#include "di/container.h"
#include "di/lifecycle.h"
#include "di/signal_bus.h"

namespace di {

void RegisterTypes(TypeRegistry& registry) {
  auto& m = registry.Module(kModuleName);
  m.Class<Container>("Container", "di").NoFactory();
  m.Class<Installer>("Installer", "di");
  m.Class<SignalBus>("SignalBus", "di");
  m.Interface<IInitializable>("IInitializable", "di");
  m.Interface<IDisposable>("IDisposable", "di");
  m.Interface<ITickable>("ITickable", "di");
}

}  // namespace di
