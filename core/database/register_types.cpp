#include "core/database/register.h"

#include "core/database/zu_database_service.h"
#include "core/register.h"
#include "core/zu_attributes.h"

namespace ZuFramework::Database {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(Core::kModuleName);
  m.Class<ZuDatabaseService>("ZuDatabaseService", ns)
      .Attribute(ZuComponentAttribute{})
      .Members([](ZuDatabaseService& self, di::Injector& in) { self.logger = in.Get<IZuLogger>(); });
  ZuRegisterSetting<ZuDatabaseSetting>(m, "ZuDatabaseSetting", ns);
}

}  // namespace ZuFramework::Database
