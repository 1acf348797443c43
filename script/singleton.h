// Singleton<T>: base of plain process-wide objects (no engine presence).
//
//   class GlobalCallLua : public Singleton<GlobalCallLua> { ... };
//   std::shared_ptr<GlobalCallLua> g = GlobalCallLua::Instance();   // made with T() on first use
//   GlobalCallLua::Delete();                                        // the next Instance makes a new one
//
// The registered instance is held here; Delete only forgets it, so whoever
// still holds the object (a caller, a script) keeps it alive. An object
// constructed by a caller registers itself while no instance exists; when
// the caller made it shared (make_shared, a script's constructor), Instance
// shares that ownership, otherwise the caller's object is handed out
// without ownership. No lock: main thread only.
#pragma once

#include <memory>

#include "engine/console.h"

namespace ZuFramework {

template <class T>
class Singleton : public std::enable_shared_from_this<T> {
 public:
  static std::shared_ptr<T> Instance() {
    if (s_instance == nullptr) {
      auto made = std::make_shared<T>();  // its constructor registers it
      s_held = made;
      return made;
    }
    // A registered object is a whole T by now: its constructor has returned.
    T* instance = static_cast<T*>(s_instance);
    if (s_held.get() != instance) {
      s_held = instance->weak_from_this().lock();
      if (!s_held) return std::shared_ptr<T>(std::shared_ptr<T>(), instance);
    }
    return s_held;
  }

  // Forgets the registered instance; it lives on while anyone holds it.
  static void Delete() {
    s_instance = nullptr;
    std::shared_ptr<T> released = std::move(s_held);
    s_held.reset();
    // `released` goes here, after the singleton no longer names it, so a
    // destructor that reads Instance makes a new object.
  }

  static bool HasInstance() { return s_instance != nullptr; }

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
  static inline std::shared_ptr<T> s_held;
};

}  // namespace ZuFramework
