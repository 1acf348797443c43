// GameObjectPool: scene objects made from one template object, kept inactive
// under a hidden holder for reuse.
//
//   GameObjectPool pool(coinTemplate, /*size*/ 8);   // holder "Coin" under "GameObjectPool"
//   engine::GameObject* coin = pool.Retrive();       // a kept one made active, or a new copy
//   pool.Recycle(coin);                              // inactive under the holder, or destroyed when full
//   pool.Destroy();                                  // kept objects, holder and template forgotten
//
// Every pool's holder sits under the persistent object "GameObjectPool",
// made on first use and again when it was destroyed. Entries destroyed
// elsewhere are dropped before the pool decides, so they never count against
// the size nor block Retrive. Main thread only.
#pragma once

#include <deque>

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace ZuFramework {

class GameObjectPool {
 public:
  GameObjectPool(engine::GameObject* prefab, int size);

  engine::GameObject* Retrive();
  void Recycle(engine::GameObject* object);
  void Destroy();

  // The kept objects still alive, oldest first.
  std::size_t Count();
  engine::GameObject* holder() const { return _pool.Get(); }
  // The container every holder sits under, made when missing.
  static engine::Transform* PoolContainer();

 private:
  void DropDestroyed();

  std::deque<engine::Handle<engine::GameObject>> _list;
  engine::Handle<engine::GameObject> _prefab;
  engine::Handle<engine::GameObject> _pool;
  int _size = 0;

  static inline engine::Handle<engine::Transform> s_poolContainer;
};

}  // namespace ZuFramework
