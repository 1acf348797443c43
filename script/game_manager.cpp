/*
 * Waking starts the Lua host once per process: Awake leads to Init, whose static flag lets only
 * the first call through to StartManager until ResetForTests clears it.
 */
#include "script/game_manager.h"

#include <memory>

#include "script/lua_manager.h"

namespace Zuvanti::Pgame {

ZuFramework::IZuLogger& GameManager::s_logger() {
  static const std::shared_ptr<ZuFramework::ZuLogger> logger =
      ZuFramework::ZuLogger::GetLogger("GameManager");
  return *logger;
}

void GameManager::Awake() {
  s_instance = this;
  // Set before Init, since CreateInstance finds the object to add the host to through it.
  _managerGameObject = gameObject();
  engine::DontDestroyOnLoad(gameObject());
  Init();
}

void GameManager::OnDestroy() {
  // A destroyed component must not stay reachable through Instance.
  if (s_instance == this) s_instance = nullptr;
}

void GameManager::Init() {
  if (_isInit) return;
  // Set before the start, so a start that throws is not tried again.
  _isInit = true;
  StartManager();
}

void GameManager::StartManager() {
  ZuFramework::LuaManager* host = CreateInstance<ZuFramework::LuaManager>();
  _luaManager = host;
  if (host != nullptr) host->InitStart();
}

void GameManager::ResetForTests() {
  s_instance = nullptr;
  _managerGameObject.Reset();
  _isInit = false;
}

}  // namespace Zuvanti::Pgame
