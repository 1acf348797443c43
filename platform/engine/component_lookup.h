// Component look-ups beyond "a T or a kind of T": by exact type (a Shadow
// look-up that must not find an Outline, which is a kind of Shadow), and the
// helper for components that need another one on their object.
//
//   auto shadows = engine::GetComponentsOfExactType<ui::Shadow>(*object);   // outlines left out
//   void AddRequiredComponents(engine::GameObject& o) override { engine::RequireComponent<ui::Text>(o); }
//
// Main thread only.
#pragma once

#include <typeinfo>
#include <vector>

#include "engine/game_object.h"

namespace engine {

// The live components whose dynamic type is exactly T, in order of addition
// (those whose destruction is pending included).
template <class T>
std::vector<T*> GetComponentsOfExactType(const GameObject& object) {
  std::vector<T*> out;
  for (Component* c : object.components()) {
    if (typeid(*c) == typeid(T)) out.push_back(static_cast<T*>(c));
  }
  return out;
}

// Adds an R to the object unless it has one, or a kind of one, already.
template <class R>
R* RequireComponent(GameObject& object) {
  if (R* existing = object.GetComponent<R>()) return existing;
  return object.AddComponent<R>();
}

}  // namespace engine
