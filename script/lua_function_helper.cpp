#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

IZuLogger& LuaFunctionHelper::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("LuaFunctionHelper");
  return *logger;
}

void LuaFunctionHelper::Caught(std::exception_ptr error, const std::exception& e) {
  s_caughtException = std::move(error);
  s_logger().Error(e);
}

void LuaFunctionHelper::Dispose(const lua::LuaFunctionPtr& func) {
  ZU_DCHECK_MAIN_THREAD();
  s_caughtException = nullptr;
  if (!func || func->IsCalling()) return;
  try {
    func->Release();
  } catch (const std::exception& e) {
    Caught(std::current_exception(), e);
  }
}

}  // namespace ZuFramework
