// Base of every engine object (scene objects and components) and the weak
// handle that reads as missing once the object is destroyed.
//
//   engine::Handle<Foo> foo(gameObject->AddComponent<Foo>());
//   engine::Destroy(foo.Get()->gameObject());   // deferred to the frame's end
//   engine.Tick();
//   EXPECT_FALSE(foo);                            // destroyed: reads as missing
//
// Objects are owned by the engine (scene objects) and by their scene object
// (components); code keeps Handle<T>, never a raw pointer across frames. A raw
// pointer obtained from a live handle stays valid until the end of the current
// frame even if the object is destroyed meanwhile. Main thread only, except
// that a handle may be copied and tested on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

class Object;

namespace detail {
// Shared between an object and its handles; cleared when the object is destroyed.
struct Life {
  std::atomic<Object*> object{nullptr};
};
}  // namespace detail

class Object {
 public:
  virtual ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Unique for the life of the process, never 0.
  std::uint64_t GetInstanceID() const { return instanceId_; }

  // True once the object has been destroyed (immediately or at the frame's end).
  bool IsDestroyed() const { return life_->object.load(std::memory_order_acquire) == nullptr; }

  // Destroy was called and the frame's end has not come yet.
  bool IsDestroyPending() const { return destroyPending_; }
  // Its destruction is under way (its own or its engine's): the disable and
  // destroy callbacks are running.
  bool IsDying() const { return dying_; }

  const std::shared_ptr<detail::Life>& life() const { return life_; }

 protected:
  explicit Object(std::string name = {});
  // A copy gets the name and nothing of the original's identity.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

 private:
  friend class Engine;
  friend class GameObject;
  friend void MarkDestroyed(Object& object);

  std::string name_;
  std::uint64_t instanceId_;
  std::shared_ptr<detail::Life> life_;
  bool destroyPending_ = false;
  bool dying_ = false;  // destroy callbacks are running
};

// A weak reference to an engine object. Reads as missing (null, false) when it
// was never set or the object has been destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {  // NOLINT: implicit on purpose, like a pointer
    if (object != nullptr && !object->IsDestroyed()) {
      life_ = object->life();
      object_ = object;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  T* Get() const {
    return (life_ && life_->object.load(std::memory_order_acquire) != nullptr) ? object_ : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // Same object (or both missing)?
  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

  // The handle was set to an object that is now destroyed.
  bool WasDestroyed() const { return life_ && life_->object.load(std::memory_order_acquire) == nullptr; }
  void Reset() {
    life_.reset();
    object_ = nullptr;
  }

 private:
  std::shared_ptr<detail::Life> life_;
  T* object_ = nullptr;
};

// Handle to the same object as a different type; missing when it is not one.
template <class To, class From>
Handle<To> HandleCast(const Handle<From>& from) {
  return Handle<To>(dynamic_cast<To*>(from.Get()));
}

// Destroys a scene object (with its children and components) or one
// component at the end of the current frame (outside a frame: at the end of
// the next one). Null and destroyed objects are ignored.
void Destroy(Object* object);
// Destroys now, running the disable and destroy callbacks inside this call.
void DestroyImmediate(Object* object);
// Keeps the object's root scene object (for a component: its scene object's
// root) across scene loads.
void DontDestroyOnLoad(Object* object);

}  // namespace engine
