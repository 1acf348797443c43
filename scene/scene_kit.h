// Small engine components of the scene layer: the board authoring tool's
// cell (GridAssist), the prototype board's object base (MapBaseObject), two
// UI text setters (UICoinEff, UITips), a touch forwarder for stacked UI
// (PassTouchEvent), three movers (Rotate, RotateSelf, Character with its
// Waypoint).
//
//   auto* walker = go->AddComponent<ZuFramework::Character>();
//   walker->favouriteWaypoint = goal->AddComponent<ZuFramework::Waypoint>();
//   engine.Tick();                          // one step of moveSpeed x frame time toward the goal
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_kind.h"
#include "engine/ui/text.h"
#include "engine/vector.h"

namespace ZuFramework {

class GridAssist : public engine::Component {
 public:
  std::string desc = "空格吸附到上一个格子，G旋转，IJKL控制格子移动";
  float moveSense = 20;
  engine::Vector3 size{1, 1, 1};

  // The same rule as MapAssist::GetPreGrid, among GridAssist components.
  GridAssist* GetPreGrid() const;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class MapBaseObject : public engine::Component {
 public:
  engine::Vector3 LocalPosition() const;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class UICoinEff : public engine::Component {
 public:
  engine::Handle<ui::Text> showText;
  // std::logic_error when showText is not set.
  void UpdateShowText(const std::string& txt);
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override { showText = map.Map(showText); }
};

class UITips : public engine::Component {
 public:
  engine::Handle<ui::Text> ShowText;
  // std::logic_error when ShowText is not set.
  void UpdateShowText(const std::string& coinNumStr);
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override { ShowText = map.Map(ShowText); }
};

// Passes the pointer events it gets to every other UI object under the
// pointer, so stacked UI below the topmost one hears them too.
class PassTouchEvent : public engine::Component,
                       public ui::IPointerDownHandler,
                       public ui::IPointerUpHandler,
                       public ui::IPointerClickHandler {
 public:
  void OnPointerDown(ui::PointerEventData& data) override;
  void OnPointerUp(ui::PointerEventData& data) override;
  void OnPointerClick(ui::PointerEventData& data) override;

  // Every UI hit at the event's position (the current event system's hit
  // order) except the event's current hit object gets the event through its
  // handlers of the kind. Inside a pass, a nested pass (a forwarder below
  // the first) sends nothing: the first one reaches every hit already.
  static void PassEvent(ui::PointerEventData& data, ui::PointerEventKind kind);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  static inline bool s_passing = false;
};

// Turns about the vertical axis at 100 degrees per second, the other two
// world angles held at their start values.
class Rotate : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  engine::Vector3 angle{};
};

// Turns about its own axes by (x, y, z) x strength degrees per second.
class RotateSelf : public engine::Component {
 public:
  float strength = 1;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

// A point of a path; connected names the points reachable from it.
class Waypoint : public engine::Component {
 public:
  std::vector<engine::Handle<Waypoint>> connected;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

// Walks straight to its favourite waypoint at moveSpeed units per second,
// landing exactly on it.
class Character : public engine::Component {
 public:
  engine::Color color{1, 0, 0, 1};
  float moveSpeed = 1;
  engine::Handle<Waypoint> favouriteWaypoint;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override {
    favouriteWaypoint = map.Map(favouriteWaypoint);
  }
};

}  // namespace ZuFramework
