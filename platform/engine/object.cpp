/*
 * Gives engine objects their identity and ends it. Handles watch the shared Life, whose pointer is
 * cleared on destruction. Destroy and DestroyImmediate only pick the engine and leave the work to
 * it.
 */
#include "engine/object.h"

#include <atomic>

#include "engine/engine.h"
#include "tasks/main_thread_check.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextInstanceId{0};
}  // namespace

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(++g_nextInstanceId), life_(std::make_shared<detail::Life>()) {
  life_->object.store(this, std::memory_order_release);
}

// Delegating gives the copy a fresh id and its own Life, so handles to the original do not follow
// it.
Object::Object(const Object& other) : Object(other.name_) {}

Object::~Object() {
  life_->object.store(nullptr, std::memory_order_release);
}

// Handles read as missing from here on, while the object's memory still exists.
void MarkDestroyed(Object& object) {
  object.life_->object.store(nullptr, std::memory_order_release);
  object.destroyPending_ = false;
}

namespace {

// The engine that destroys the object; none for no object, one already
// destroyed, or no engine.
Engine* DestroyingEngine(const Object* object) {
  return object == nullptr || object->IsDestroyed() ? nullptr : Engine::Current();
}

}  // namespace

void Destroy(Object* object) {
  ZU_DCHECK_MAIN_THREAD();
  if (Engine* engine = DestroyingEngine(object)) engine->RequestDestroy(object);
}

void DestroyImmediate(Object* object) {
  ZU_DCHECK_MAIN_THREAD();
  if (Engine* engine = DestroyingEngine(object)) engine->DestroyNow(object);
}

void DontDestroyOnLoad(Object* object) {
  if (object == nullptr || object->IsDestroyed()) return;
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (go == nullptr) {
    if (auto* component = dynamic_cast<Component*>(object)) go = component->gameObject();
  }
  if (go == nullptr) return;
  // The flag goes on the root only, whichever child or component was passed.
  go->transform()->root()->gameObject()->persistent_ = true;
}

}  // namespace engine
