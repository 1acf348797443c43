#include "tessel/logger/register.h"

#include "lua/lua.h"
#include "tessel/logger/zu_logger_plugin.h"

namespace Zuvanti::Tessel::Logger {

void RegisterLuaApi(lua::LuaState& state) {
  // The hooks are ZuPlugin's members, reached through the base and
  // dispatched to this class.
  lua::ClassBuilder<ZuLoggerPlugin>(state, "Zuvanti.Tessel.Logger.ZuLoggerPlugin")
      .Base<Core::ZuPlugin>()
      .Constructor<>()
      .Method("ForceUploadAllLogs", &ZuLoggerPlugin::ForceUploadAllLogs);
}

}  // namespace Zuvanti::Tessel::Logger
