/*
 * Describes the logger module's types to the type registry under one shared namespace name,
 * including which interface the receiver implements and which base the plugin has.
 */
#include "tessel/logger/register.h"

#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_log_receiver.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/logger/zu_logger_plugin.h"

namespace Zuvanti::Tessel::Logger {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "Zuvanti.Tessel.Logger";
  // Held by reference so that the classes below are added to the registry's own module, not to a
  // copy.
  auto& m = registry.Module(kLoggerModuleName);
  m.Class<ZuLoggerConfig>("ZuLoggerConfig", ns).NoFactory();
  m.Class<ZuLogEntry>("ZuLogEntry", ns);
  m.Interface<IZuLogReceiver>("IZuLogReceiver", ns);
  m.Class<ZuLogReceiver>("ZuLogReceiver", ns).Implements<IZuLogReceiver>();
  m.Class<ZuLogManager>("ZuLogManager", ns).NoFactory();
  m.Class<ZuLoggerPlugin>("ZuLoggerPlugin", ns).Base<Core::ZuPlugin>();
}

}  // namespace Zuvanti::Tessel::Logger
