// GameManager: a second, minimal entry behaviour. Placed on a scene object, it
// makes the object persistent, adds the Lua host to it and starts the scripts
// at once (entry script, "main", looper), without the launch sequence.
//
//   engine.RegisterScene("Story", [] { engine::GameObject::Create("Entry")->AddComponent<GameManager>(); });
//
// The first GameManager of the process starts the host; one woken later (a
// scene loaded again) becomes Instance and the manager object but starts
// nothing. Main thread only.
#pragma once

#include "core/zu_logger.h"
#include "core/zu_manager.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace ZuFramework {
class LuaManager;
}

namespace Zuvanti::Pgame {

class GameManager : public ZuFramework::ZuManager {
 public:
  static GameManager* Instance() { return s_instance; }
  static engine::GameObject* managerGameObject() { return _managerGameObject.Get(); }
  static bool isInit() { return _isInit; }
  ZuFramework::LuaManager* luaManager() const { return _luaManager.Get(); }

  // The component T of the manager object, added directly (not to the
  // restart list) when absent; null without a manager object.
  template <class T>
  static T* CreateInstance() {
    engine::GameObject* host = _managerGameObject.Get();
    if (host == nullptr) return nullptr;
    if (T* found = host->GetComponent<T>()) return found;
    return host->AddComponent<T>();
  }

  void Awake() override;
  void OnDestroy() override;
  void Init();
  void StartManager();

  // Forgets the process-wide start so a test can start again.
  static void ResetForTests();

  // Tagged "GameManager" without the framework prefix; it logs nothing.
  static ZuFramework::IZuLogger& s_logger();

 private:
  static inline GameManager* s_instance = nullptr;
  static inline engine::Handle<engine::GameObject> _managerGameObject;
  static inline bool _isInit = false;
  engine::Handle<ZuFramework::LuaManager> _luaManager;
};

}  // namespace Zuvanti::Pgame
