// Singleton<T>: base of plain process-wide objects (no engine presence).
//
//   class GlobalCallLua : public Singleton<GlobalCallLua> { ... };
//   GlobalCallLua* g = GlobalCallLua::Instance();   // made with T() on first use
//   GlobalCallLua::Delete();                        // the next Instance makes a new one
//
// The instance is owned here once Instance made it; an object constructed
// by a caller registers itself (without ownership) when no instance exists.
// No lock: main thread only.
#pragma once

#include <memory>

#include "engine/console.h"

namespace ZuFramework {

template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (s_instance == nullptr) {
      auto made = std::make_unique<T>();
      s_owned = std::move(made);
      // The constructor registered it.
    }
    return s_instance;
  }

  // Forgets the registered instance (and frees it when Instance made it).
  static void Delete() {
    s_instance = nullptr;
    s_owned.reset();
  }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() {
    if (s_instance != nullptr) {
      engine::Console::Error("Cannot have two instances in singleton");
      return;
    }
    s_instance = static_cast<T*>(this);
  }
  virtual ~Singleton() {
    if (s_instance == static_cast<T*>(this)) s_instance = nullptr;
  }

 private:
  static inline T* s_instance = nullptr;
  static inline std::unique_ptr<T> s_owned;
};

}  // namespace ZuFramework
