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
    // A registered object is a whole T by now: its constructor has returned.
    return static_cast<T*>(s_instance);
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
    s_instance = this;
  }
  virtual ~Singleton() {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  // The base part: while the constructor and destructor run the object is
  // not a T, so it is only turned into one in Instance.
  static inline Singleton* s_instance = nullptr;
  static inline std::unique_ptr<T> s_owned;
};

}  // namespace ZuFramework
