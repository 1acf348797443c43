// DiceBoardScene: a small ready-made dice-board scene, registered with the
// engine by name so tests and tools load it: a board of four regions (1 and 2,
// region 3 opened by two unlock objects of region 2, a dungeon region), cells
// marking where each region joins the path, price and message tips, the dice
// scene with spawn-point set-ups for one and two dice, the mask, the roll
// button with its parts, and the camera rig.
//
//   Zuvanti::Pgame::DiceBoardScene::Register(engine);      // the engine's types hold the scene layer's
//   engine.LoadScene(Zuvanti::Pgame::DiceBoardScene::kSceneName);
//   Zuvanti::Pgame::GameEntry* entry = Zuvanti::Pgame::GameEntry::Instance.Get();
//
// The save is read from the engine's persistent data folder. Main thread only.
#pragma once

#include "engine/engine.h"
#include "scene/game_entry.h"

namespace Zuvanti::Pgame::DiceBoardScene {

constexpr const char* kSceneName = "DiceBoard";

// Registers Build under kSceneName.
void Register(engine::Engine& engine);
// Makes the scene's objects and starts its entry (GameEntry::StartUp).
GameEntry* Build();

}  // namespace Zuvanti::Pgame::DiceBoardScene
