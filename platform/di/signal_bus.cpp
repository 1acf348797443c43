#include "di/signal_bus.h"

#include "di/container.h"

namespace di {

SignalBus::List& SignalBus::Declared(TypeKey key) {
  auto it = signals_.find(key);
  if (it == signals_.end()) throw std::logic_error("signal " + DemangledName(key) + " was not declared");
  return it->second;
}

void InstallSignalBus(Container& container) {
  container.Bind<SignalBus>().AsSingle();
}

}  // namespace di
