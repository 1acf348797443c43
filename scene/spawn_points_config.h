// The dice-board scene's spawn-point set-ups: where each spawn point stands
// for a roll of a given number of dice, and how it throws. The board's entry
// keeps a list of them per number of dice and applies one list per roll.
//
//   Zuvanti::Pgame::SpawnPointsConfig cfg;
//   cfg.position = {-1, 2, -4};
//   cfg.diceSpawnPointCfg.throwForce = 250;
//   entry->spawnPointsCfgDic[1] = {cfg};
#pragma once

#include "engine/vector.h"

namespace Zuvanti::Pgame {

// The throw parameters a spawn point takes for the roll.
struct DiceSpawnPointCfg {
  float throwForce = 400;
  engine::Vector3 angular{};
  float angularForce = 4.1f;
  engine::Vector3 initRotation{};
  float delay = 0;
};

// Carried with a set-up; the roll does not apply it.
struct DiceSceneCfg {
  float aniSpeed = 1;
};

struct SpawnPointsConfig {
  engine::Vector3 position{};
  engine::Vector3 rotation{};  // Euler degrees, applied as the point's world rotation
  engine::Vector3 scale{};
  DiceSpawnPointCfg diceSpawnPointCfg;
  DiceSceneCfg diceSceneCfg;
};

}  // namespace Zuvanti::Pgame
