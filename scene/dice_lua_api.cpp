// The roll controller for the scripts: ZuFramework.DiceSceneController and
// the ZuFramework.DiceAxisType numbers.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lua/class_builder.h"
#include "lua/lua.h"
#include "scene/dice_scene_controller.h"
#include "scene/handle_property.h"
#include "scene/lua_api_parts.h"

namespace ZuFramework::Scene {

namespace {

using C = DiceSceneController;
using lua::LuaFunctionPtr;
using lua::LuaTablePtr;

// Turns a missing table into an exception that names the call: for "LuaRollDice" the text is
// "DiceSceneController.LuaRollDice: a table expected". The returned reference points at the table
// held by the caller's LuaTablePtr, so it must not be kept past that pointer's life.
const lua::LuaTable& TableOf(const LuaTablePtr& table, const char* member) {
  if (!table)
    throw std::invalid_argument(std::string("DiceSceneController.") + member + ": a table expected");
  return *table;
}

// Scripts get the axes as plain numbers, matching what ConvertNumToAxis returns and
// ConvertAxisToNum casts back. An axis added to DiceAxisType needs a pair here, and the 6 that
// presizes the table goes with the list.
void AxisTable(lua::LuaState& state) {
  lua_State* L = state.L();
  lua_createtable(L, 0, 6);  // Stack: axes
  for (auto [name, axis] :
       {std::pair{"PositiveX", DiceAxisType::PositiveX}, std::pair{"NegativeX", DiceAxisType::NegativeX},
        std::pair{"PositiveY", DiceAxisType::PositiveY}, std::pair{"NegativeY", DiceAxisType::NegativeY},
        std::pair{"PositiveZ", DiceAxisType::PositiveZ}, std::pair{"NegativeZ", DiceAxisType::NegativeZ}}) {
    lua_pushnumber(L, static_cast<int>(axis));  // Stack: axes, number
    // Pops the number and leaves the table on top, where the next turn and SetGlobalFromTop expect
    // it.
    lua_setfield(L, -2, name);                  // Stack: axes
  }
  state.SetGlobalFromTop("ZuFramework.DiceAxisType");  // Stack: (empty)
}

void SceneFields(lua::ClassBuilder<C>& b) {
  b.Field("dicePrefabs", &C::dicePrefabs)
      .Field("smokePrefab", &C::smokePrefab)
      .Field("shadowPrefab", &C::shadowPrefab)
      .Field("collisionEffectPrefab", &C::collisionEffectPrefab);
  HandleProperty(b, "diceCamera", &C::diceCamera);
  b.Field("collisionSoundPath", &C::collisionSoundPath);
  HandleProperty(b, "spawnPointsTrans", &C::spawnPointsTrans);
  // Because aniCurve is read as a copy, a script that edits the curve it got must assign it back
  // before the controller sees the edit.
  b.Field("aniSpeed", &C::aniSpeed)
      // A copy each way, as for every value the host hands out.
      .Property(
          "aniCurve", [](const C& c) { return std::make_shared<engine::AnimationCurve>(c.aniCurve); },
          [](C& c, const engine::AnimationCurve& curve) { c.aniCurve = curve; })
      .Field("gravityY", &C::gravityY)
      .Field("baseMesh", &C::baseMesh)
      .Field("specMesh", &C::specMesh)
      .Field("MinRandRotation", &C::MinRandRotation)
      .Field("MaxRandRotation", &C::MaxRandRotation)
      .Field("diceSkinId", &C::diceSkinId);
}

// Plain member pointers pass their arguments straight through; the lambdas stand where something
// is adapted first, such as a checked table, an axis number or a component narrowed to a die.
void Members(lua::ClassBuilder<C>& b) {
  b.Method("Init", &C::Init)
      .Method("SetCollisionCallback",
              [](C& c, LuaFunctionPtr callback) { c.SetCollisionCallback(std::move(callback)); })
      .Method("ResetDiceState", &C::ResetDiceState)
      .Method(
          "SimAndPlay",
          [](C& c, bool rand, std::optional<std::vector<int>> values) {
            // When the script leaves values out, the Defaults below supply an empty optional,
            // which stays distinct from an empty list.
            return c.SimAndPlay(rand, std::move(values));
          },
          lua::Defaults(std::optional<std::vector<int>>()))
      .Method("LuaRollDice",
              [](C& c, LuaTablePtr values, LuaFunctionPtr normal, LuaFunctionPtr dust, bool isSpec,
                 bool exchange) {
                return c.LuaRollDice(TableOf(values, "LuaRollDice"), std::move(normal), std::move(dust),
                                     isSpec, exchange);
              })
      .Method("LuaRollDiceNew",
              [](C& c, LuaTablePtr values, bool rand, LuaFunctionPtr normal, LuaFunctionPtr dust, bool isSpec,
                 bool exchange, float disappearTime) {
                return c.LuaRollDiceNew(TableOf(values, "LuaRollDiceNew"), rand, std::move(normal),
                                        std::move(dust), isSpec, exchange, disappearTime);
              })
      .Method("RollDice",
              [](C& c, std::vector<int> values, bool rand, LuaFunctionPtr normal, LuaFunctionPtr dust,
                 bool isSpec, bool exchange, float disappearTime) {
                // Here values is already a vector of ints, so TableOf is not needed;
                // LuaRollDiceNew takes the same arguments with the Lua table itself.
                return c.RollDice(values, rand, std::move(normal), std::move(dust), isSpec, exchange,
                                  disappearTime);
              })
      .Method("DicePlayAnimation",
              [](C& c, LuaTablePtr names) { c.DicePlayAnimation(TableOf(names, "DicePlayAnimation")); })
      .Method("PlaySimAnim", &C::PlaySimAnim)
      .Method("StopSimAnim", &C::StopSimAnim)
      .Method("PlayDiceHideAnim", &C::PlayDiceHideAnim)
      .Method("ConvertAxisToNum",
              [](const C& c, int axis) { return c.ConvertAxisToNum(static_cast<DiceAxisType>(axis)); })
      .Method("ConvertNumToAxis",
              [](const C& c, int num) { return static_cast<int>(c.ConvertNumToAxis(num)); })
      .Method("GenerateSmoke",
              [](C& c, engine::Vector3 position, std::string name) { c.GenerateSmoke(position, name); })
      .Method("OnDiceCollision", [](C& c, engine::Component* die) {
        // The cast gives null both for a null component and for one that is not a DiceController,
        // so one test rejects both before the controller is called.
        auto* dice = dynamic_cast<DiceController*>(die);
        if (dice == nullptr)
          throw std::invalid_argument("DiceSceneController.OnDiceCollision: a die expected");
        c.OnDiceCollision(dice);
      });
}

}  // namespace

void RegisterDiceLuaApi(lua::LuaState& state) {
  // One builder goes through SceneFields and Members, so fields and methods land on the same
  // class; the axis table stands apart and needs only the state.
  lua::ClassBuilder<C> b(state, "ZuFramework.DiceSceneController");
  b.Base<engine::Component>();
  SceneFields(b);
  Members(b);
  AxisTable(state);
}

}  // namespace ZuFramework::Scene
