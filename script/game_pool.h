// GamePool: inactive copies of object templates kept for the scripts, in two
// separate sets (scene objects and UI objects). Each template has a pool
// named after it with a cap on idle copies and a holder object under which
// the idle copies wait.
//
//   pool->_objArr = {{coinTemplate, 8}};     // on the scene; preLoad runs at wake
//   pool->LoadingPool();                     // 8 idle "Coin" copies
//   engine::GameObject* coin = pool->GetObj("Coin", board);   // at (0,0,0), scale 1
//   pool->RemoveObj(coin);                   // back, or destroyed when the pool is full
//
// Destroyed idle copies are dropped before a pool is taken from or counted
// against its cap. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {
class Transform;
}

namespace ZuFramework {

struct ObjList {
  engine::Handle<engine::GameObject> prefab;
  int maxSize = 0;
  engine::Handle<engine::GameObject> _parent;
  std::vector<engine::Handle<engine::GameObject>> _list;  // oldest first
};

class GamePool : public engine::Component {
 public:
  engine::Handle<engine::Transform> _objParent;
  engine::Handle<engine::Transform> _uiParent;
  std::vector<ObjList> _objArr;
  std::vector<ObjList> _uiArr;

  void preLoad();
  void LoadingPool();
  engine::GameObject* GetObj(const std::string& name, engine::Transform* parent);
  engine::GameObject* GetUIObj(const std::string& name, engine::Transform* parent);
  void RemoveObj(engine::GameObject* object);
  void RemoveUIObj(engine::GameObject* object);
  void Clear(const std::string& name);
  void ClearAll();

  // The pools by template name, for tests and tools.
  const std::map<std::string, ObjList>& objPools() const { return _objDic; }
  const std::map<std::string, ObjList>& uiPools() const { return _uiDic; }

  void Awake() override { preLoad(); }

 private:
  using Pools = std::map<std::string, ObjList>;
  static void MakePools(const std::vector<ObjList>& entries, engine::Transform* parent, Pools& pools);
  static engine::GameObject* Take(Pools& pools, const std::string& name, engine::Transform* parent);
  static void GiveBack(Pools& pools, engine::GameObject* object);
  static void ClearIn(Pools& pools, const std::string& name);

  Pools _objDic;
  Pools _uiDic;
};

}  // namespace ZuFramework
