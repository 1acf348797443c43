// A small UI scene for tests: an engine (its own, or one the test has), a
// screen of a given size, a root canvas with a raycaster, an event system,
// and helpers that place elements by their rectangle in the parent's space
// (bottom-left anchors and pivot).
//
//   ui::testing::UiScene scene(1000, 2000);          // or UiScene(existingEngine, 1000, 2000)
//   auto* button = scene.Add<ui::Button>(scene.Element("Ok", {100, 100, 200, 80}));
//   scene.Tap({150, 120});                      // press in one frame, release in the next
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace ui::testing {

class UiScene {
 public:
  explicit UiScene(int width = 1000, int height = 2000,
                   engine::EngineOptions options = engine::EngineOptions())
      : owned_(std::make_unique<engine::Engine>(std::move(options))), engine(*owned_) {
    Build(width, height);
  }
  UiScene(engine::Engine& existing, int width, int height) : engine(existing) { Build(width, height); }
  UiScene(const UiScene&) = delete;
  UiScene& operator=(const UiScene&) = delete;

  void Build(int width, int height) {
    engine::Screen::SetResolution(width, height);
    canvasObject = engine::GameObject::Create("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<GraphicRaycaster>();
    eventSystem = engine::GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }
  ~UiScene() {
    engine::Screen::ResetForTests();
    SortingLayer::ResetForTests();
  }

  // An object with a rect transform under parent (the canvas by default),
  // covering r in the parent's rectangle measured from its lower left corner.
  engine::GameObject* Element(const std::string& name, engine::Rect r, engine::GameObject* parent = nullptr) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->SetParent((parent != nullptr ? parent : canvasObject)->transform(), false);
    auto* rt = RectTransform::GetOrAdd(object);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    return object;
  }
  // An element with an image on it.
  Image* ImageAt(const std::string& name, engine::Rect r, engine::GameObject* parent = nullptr) {
    return Element(name, r, parent)->AddComponent<Image>();
  }
  template <class T>
  T* Add(engine::GameObject* object) {
    return object->AddComponent<T>();
  }

  // A press in the next frame and its release in the one after (two frames run).
  void Tap(engine::Vector2 at, int finger = 0) {
    engine::Input::PressPointer(finger, at);
    engine.Tick();
    engine::Input::ReleasePointer(finger);
    engine.Tick();
  }

 private:
  std::unique_ptr<engine::Engine> owned_;  // when the scene has its own engine

 public:
  engine::Engine& engine;
  engine::GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  EventSystem* eventSystem = nullptr;
};

}  // namespace ui::testing
