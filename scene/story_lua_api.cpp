// The story-scene commands and the scene kit's classes for the scripts.
#include <memory>
#include <string>

#include "lua/class_builder.h"
#include "lua/lua_ref.h"
#include "scene/handle_property.h"
#include "scene/lua_api_parts.h"
#include "scene/scene_command.h"
#include "scene/scene_kit.h"
#include "scene/stack_camera.h"

namespace ZuFramework::Scene {

namespace {

using Item = SceneCommandArgList::Item;

// The quoted names are what scripts use, so renaming a C++ member leaves scripts working as long
// as its string stays the same.
void RegisterArg(lua::LuaState& state) {
  // The builder is a named variable because the handle property below has to be added to the same
  // class after the chain of plain fields.
  lua::ClassBuilder<SceneCommandArg> arg(state, "ZuFramework.SceneCommandArg");
  arg.Constructor<>()
      .StaticMethod("New", [] { return std::make_shared<SceneCommandArg>(); })
      .Field("cmdType", &SceneCommandArg::cmdType)
      .Field("async", &SceneCommandArg::async)
      .Field("duration", &SceneCommandArg::duration)
      .Field("targetObj", &SceneCommandArg::targetObj)
      .Field("posX", &SceneCommandArg::posX)
      .Field("posY", &SceneCommandArg::posY)
      .Field("zoom", &SceneCommandArg::zoom)
      .Field("aniName", &SceneCommandArg::aniName)
      .Field("loop", &SceneCommandArg::loop)
      .Field("dialogueGroupID", &SceneCommandArg::dialogueGroupID)
      .Field("isDestroy", &SceneCommandArg::isDestroy)
      .Field("assetPath", &SceneCommandArg::assetPath)
      .Field("eventKey", &SceneCommandArg::eventKey);
  HandleProperty(arg, "refTargetObj", &SceneCommandArg::refTargetObj);
}

void RegisterList(lua::LuaState& state) {
  // Contains is built on IndexOf and tests for >= 0, so an item at index 0 counts as found and
  // only a negative result means absent.
  lua::ClassBuilder<SceneCommandArgList>(state, "ZuFramework.SceneCommandArgList")
      .Constructor<>()
      .Property("Count", &SceneCommandArgList::Count)
      .Method("Add", &SceneCommandArgList::Add)
      .Method("Insert", &SceneCommandArgList::Insert)
      .Method("Get", [](SceneCommandArgList& l, int index) { return l.Get(index); })
      .Method("Set", &SceneCommandArgList::Set)
      .Method("RemoveAt", &SceneCommandArgList::RemoveAt)
      .Method("Remove", &SceneCommandArgList::Remove)
      .Method("IndexOf", &SceneCommandArgList::IndexOf)
      .Method("Contains", [](SceneCommandArgList& l, const Item& item) { return l.IndexOf(item) >= 0; })
      .Method("Clear", &SceneCommandArgList::Clear)
      .Method(
          "Sort",
          [](SceneCommandArgList& l, std::shared_ptr<lua::LuaFunction> compare) {
            // Checked before the sort begins, so a missing function leaves the list as it was and
            // fails even when there is nothing to compare.
            if (!compare)
              throw std::invalid_argument("SceneCommandArgList.Sort: a comparison function expected");
            // Only the sign of the script's answer matters: -2 becomes -1 and puts a before b,
            // while zero or more becomes 1. Reading it as a double keeps a fraction such as -0.5
            // negative, where an integer would cut it to 0.
            l.Sort([&](const Item& a, const Item& b) { return compare->Invoke<double>(a, b) < 0 ? -1 : 1; });
          })
      .Method("Find", [](SceneCommandArgList& l, std::shared_ptr<lua::LuaFunction> match) {
        if (!match) throw std::invalid_argument("SceneCommandArgList.Find: a predicate function expected");
        // The script function is called from inside the list's own search, and its answer is read
        // as a bool for the item at hand.
        return l.Find([&](const Item& item) { return match->Invoke<bool>(item); });
      });
}

void RegisterCommand(lua::LuaState& state) {
  lua::ClassBuilder<SceneCommand>(state, "ZuFramework.SceneCommand")
      .Base<engine::Component>()
      .Field("sceneName", &SceneCommand::sceneName)
      .Field("taskID", &SceneCommand::taskID)
      .Property(
          "SceneCommandList", [](SceneCommand& c) { return c.SceneCommandList; },
          [](SceneCommand& c, std::shared_ptr<SceneCommandArgList> list) {
            // A null list is replaced by a new empty one, so this setter cannot leave the command
            // without a list. Otherwise the pointer is taken over, not the contents: a script that
            // gives one list to two commands makes them share it, and a change through either
            // shows in both.
            c.SceneCommandList = list ? std::move(list) : std::make_shared<SceneCommandArgList>();
          })
      .Method("ExportJson", &SceneCommand::ExportJson);
}

}  // namespace

void RegisterStoryLuaApi(lua::LuaState& state) {
  // Registered from the inside out: the argument, the list that holds arguments, then the
  // component that holds the list.
  RegisterArg(state);
  RegisterList(state);
  RegisterCommand(state);
}

void RegisterKitLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<GridAssist>(state, "ZuFramework.GridAssist")
      .Base<engine::Component>()
      .Field("desc", &GridAssist::desc)
      .Field("moveSense", &GridAssist::moveSense)
      .Field("size", &GridAssist::size)
      .Method("GetPreGrid", &GridAssist::GetPreGrid);
  // LocalPosition is a method in C++ but a property here, and with no setter given it offers
  // scripts reading only.
  lua::ClassBuilder<MapBaseObject>(state, "ZuFramework.MapBaseObject")
      .Base<engine::Component>()
      .Property("LocalPosition", &MapBaseObject::LocalPosition);
  // The text handle itself is not registered, so through this class a script can only call the
  // setter, which throws std::logic_error while the handle is unset.
  lua::ClassBuilder<UICoinEff>(state, "ZuFramework.UICoinEff")
      .Base<engine::Component>()
      .Method("UpdateShowText", &UICoinEff::UpdateShowText);
  lua::ClassBuilder<UITips>(state, "ZuFramework.UITips")
      .Base<engine::Component>()
      .Method("UpdateShowText", &UITips::UpdateShowText);
}

}  // namespace ZuFramework::Scene
