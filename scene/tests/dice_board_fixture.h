// The ready-made dice-board scene on the real engine (virtual clock at 50
// frames a second, so each frame is one fixed step of 0.02 s), with a
// persistent data folder of its own, the touch library and the UI event
// system: the shared set-up of the dice-board and camera tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "di/type_registry.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/register.h"
#include "engine/screen.h"
#include "fixtures/temp_folder.h"
#include "scene/dice_board_scene.h"
#include "scene/game_entry.h"
#include "scene/grid_mgr.h"
#include "scene/register.h"
#include "touch/gestures.h"
#include "touch/touch_driver.h"
#include "tween/tween.h"

namespace dice_board_test {

using Zuvanti::Pgame::GameEntry;

class DiceBoardTest : public testing::Test {
 protected:
  static constexpr int kWidth = 1080;
  static constexpr int kHeight = 1920;

  DiceBoardTest() {
    engine::RegisterTypes(registry_);
    ZuFramework::Scene::RegisterTypes(registry_);
    engine::Screen::SetResolution(kWidth, kHeight);
    touch::Gestures::ResetForTests();
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                   .WithVirtualClock(true)
                                                   .WithFps(50)
                                                   .WithTypeRegistry(&registry_)
                                                   .WithPersistentDataPath(folder_.path()));
    Zuvanti::Pgame::DiceBoardScene::Register(*engine_);
  }
  ~DiceBoardTest() override {
    engine_.reset();
    touch::Gestures::ResetForTests();
    tween::Tween::ResetForTests();
    engine::Screen::ResetForTests();
    Zuvanti::Pgame::GridMgr::Delete();
  }

  // Loads the scene (again), seeds its generator and runs its first frame.
  GameEntry* Load(std::uint64_t seed = 20261227) {
    engine_->LoadScene(Zuvanti::Pgame::DiceBoardScene::kSceneName);
    GameEntry* entry = GameEntry::Instance.Get();
    EXPECT_NE(entry, nullptr);
    if (entry != nullptr) entry->theRandom.Seed(seed);
    engine_->Tick();
    return entry;
  }

  // Frames of 0.02 s until at least `seconds` of game time have passed.
  void Advance(double seconds) {
    const double end = engine::Time::time() + seconds - 1e-9;
    while (engine::Time::time() < end) engine_->Tick(0.02);
  }

  // Where the main camera shows an object, checked to be on the screen.
  engine::Vector2 ScreenPointOf(const std::string& name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    EXPECT_NE(object, nullptr) << name;
    if (object == nullptr) return {};
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(object->transform()->position());
    EXPECT_TRUE(s.x > 0 && s.x < kWidth && s.y > 0 && s.y < kHeight) << name << " is off the screen";
    return {s.x, s.y};
  }
  // A tap through the touch library at the object's screen point.
  void TapObject(const std::string& name) {
    const engine::Vector2 at = ScreenPointOf(name);
    touch::TouchDriver(*engine_).Tap(at);
  }

  static std::vector<std::string> Names(
      const std::vector<engine::Handle<Zuvanti::Pgame::MapJumpObject>>& cells) {
    std::vector<std::string> names;
    for (const auto& cell : cells) names.push_back(cell ? cell->gameObject()->name() : "(none)");
    return names;
  }
  std::filesystem::path SavePath() const { return folder_.path() / "UserData.json"; }
  std::string SaveText() const {
    return std::filesystem::exists(SavePath()) ? fixtures::ReadFile(SavePath()) : std::string("(no save)");
  }

  fixtures::TempFolder folder_;
  di::TypeRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace dice_board_test
