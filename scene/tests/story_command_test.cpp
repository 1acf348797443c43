// Story-scene commands: the exported file (path, skips, key order, nulls,
// shortest floats) against a golden file, refused scene names, the host
// list from Lua through the real binding, and copies of the component.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "di/type_registry.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "fixtures/temp_folder.h"
#include "lua/lua.h"
#include "scene/register.h"
#include "scene/scene_command.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

class StoryCommands : public testing::Test {
 protected:
  StoryCommands() {
    engine::RegisterTypes(registry_);
    Scene::RegisterTypes(registry_);
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry_));
    SceneCommand::SetProjectFolder(project_.path());
  }
  ~StoryCommands() override { SceneCommand::SetProjectFolder({}); }

  SceneCommand* Command(const std::string& scene, int task, int commands) {
    auto* c = GameObject::Create("Story")->AddComponent<SceneCommand>();
    c->sceneName = scene;
    c->taskID = task;
    for (int i = 0; i < commands; ++i) c->SceneCommandList->Add(std::make_shared<SceneCommandArg>());
    return c;
  }
  // Every file below the project folder.
  int FileCount() const {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(project_.path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  fixtures::TempFolder project_;
  di::TypeRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(StoryCommands, NothingIsWrittenForABlankNameALowTaskOrAnEmptyList) {
  struct Case {
    const char* scene;
    int task, commands;
  };
  for (Case c : {Case{"", 12, 1}, Case{"Forest", 0, 1}, Case{"Forest", -3, 1}, Case{"Forest", 12, 0}}) {
    Command(c.scene, c.task, c.commands)->ExportJson();
    EXPECT_EQ(FileCount(), 0) << "\"" << c.scene << "\" task " << c.task << ", " << c.commands << " commands";
  }
}

TEST_F(StoryCommands, TheTasksFileMatchesTheGoldenFileByteForByte) {
  SceneCommand* c = Command("Forest", 12, 0);
  auto move = std::make_shared<SceneCommandArg>();
  move->cmdType = "CameraMove";
  move->async = true;
  move->duration = 0.1f;
  move->targetObj = "Hero";
  move->posX = 1.5f;
  move->posY = -2;
  move->zoom = 0.8f;
  auto talk = std::make_shared<SceneCommandArg>();
  talk->cmdType = "ShowDialogue";
  talk->refTargetObj = GameObject::Create("Speaker");  // set: still written as null
  talk->dialogueGroupID = 3;
  talk->isDestroy = true;
  talk->assetPath = "Story/森林.prefab";
  talk->eventKey = "done";
  c->SceneCommandList->Add(move);
  c->SceneCommandList->Add(talk);
  c->ExportJson();
  fs::path file = project_.path() / "Assets/GameAssets/StoryScene/Forest/SceneCommand/12.json";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fixtures::ReadFile(file), fixtures::ReadFile(fs::path(ZU_SCENE_TEST_DATA) / "forest_12.json"));

  // Written again: replaced, not appended to.
  c->SceneCommandList->RemoveAt(0);
  c->ExportJson();
  EXPECT_EQ(nlohmann::json::parse(fixtures::ReadFile(file)).size(), 1u);
}

TEST_F(StoryCommands, ANewCommandIsAWaitWithItsStringsUnset) {
  Command("Cave", 1, 1)->ExportJson();
  auto j = nlohmann::ordered_json::parse(
      fixtures::ReadFile(project_.path() / "Assets/GameAssets/StoryScene/Cave/SceneCommand/1.json"));
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["cmdType"], "Wait");
  std::vector<std::string> keys;
  for (const auto& [key, value] : j[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"cmdType", "async", "duration", "refTargetObj", "targetObj",
                                            "posX", "posY", "zoom", "aniName", "loop", "dialogueGroupID",
                                            "isDestroy", "assetPath", "eventKey"}));
  for (const char* key : {"refTargetObj", "targetObj", "aniName", "assetPath", "eventKey"})
    EXPECT_TRUE(j[0][key].is_null()) << key;
  EXPECT_EQ(SceneCommandArg::cmdTypeList(),
            (std::vector<std::string>{"Wait", "CameraMove", "PlayAnim", "ShowDialogue", "AssetLoad",
                                      "InvokeEvent"}));
}

TEST_F(StoryCommands, SceneNamesThatLeaveTheFolderAreRefusedAndWriteNothing) {
  for (const char* name : {"../x", "..", ".", "a/b", "a\\b", "/abs", "C:x", "..\\up"}) {
    SceneCommand* c = Command(name, 5, 1);
    EXPECT_THROW(c->ExportJson(), std::invalid_argument) << name;
  }
  EXPECT_EQ(FileCount(), 0);
  Command("a..b", 5, 1)->ExportJson();  // dots inside a name are a name
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(StoryCommands, DeleteCacheEmptiesTheListAndCopiesHaveTheirOwnCommands) {
  SceneCommand* c = Command("Forest", 2, 3);
  GameObject* copy = engine::Instantiate(c->gameObject());
  auto* twin = copy->GetComponent<SceneCommand>();
  ASSERT_EQ(twin->SceneCommandList->Count(), 3);
  EXPECT_NE(twin->SceneCommandList->Get(0), c->SceneCommandList->Get(0));
  twin->SceneCommandList->Get(0)->cmdType = "PlayAnim";
  EXPECT_EQ(*c->SceneCommandList->Get(0)->cmdType, "Wait");
  c->DeleteCache();
  EXPECT_EQ(c->SceneCommandList->Count(), 0);
  EXPECT_EQ(twin->SceneCommandList->Count(), 3);
}

TEST_F(StoryCommands, ListEditsRefuseIndexesOutsideTheList) {
  SceneCommandArgList list;
  list.Add(std::make_shared<SceneCommandArg>());
  EXPECT_THROW(list.Get(1), std::out_of_range);
  EXPECT_THROW(list.Get(-1), std::out_of_range);
  EXPECT_THROW(list.Insert(2, nullptr), std::out_of_range);
  EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
  list.Insert(1, std::make_shared<SceneCommandArg>());  // at the end
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(StoryCommands, ScriptsBuildSortFindAndExportAList) {
  auto source = std::make_shared<lua::FileSource>();
  source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
  lua::FileSource::SetCurrent(source);
  auto* c = GameObject::Create("Story")->AddComponent<SceneCommand>();
  {
    lua::LuaState state;
    engine::RegisterLuaApi(state);
    Scene::RegisterLuaApi(state);
    state.Start();
    state.DoString(R"(
      local story = Engine.GameObject.Find("Story"):GetComponent("SceneCommand")
      story.sceneName = "Harbour"
      story.taskID = 7
      local list = story.SceneCommandList
      for i, d in ipairs({ 3, 1, 2 }) do
        local arg = ZuFramework.SceneCommandArg.New()
        arg.cmdType = "Wait"
        arg.duration = d / 10
        list:Add(arg)
      end
      local first = ZuFramework.SceneCommandArg()
      first.cmdType = "InvokeEvent"
      first.eventKey = "start"
      list:Insert(0, first)
      list:Sort(function(a, b)
        if a.cmdType ~= b.cmdType then return a.cmdType < b.cmdType and -1 or 1 end
        return a.duration < b.duration and -1 or (a.duration > b.duration and 1 or 0)
      end)
      local found = list:Find(function(arg) return arg.duration > 0.25 end)
      summary = table.concat({ list.Count, list:IndexOf(found), list:Get(0).cmdType,
                               tostring(list:Get(1).eventKey) }, " ")
      ok, err = pcall(function() list:Get(9) end)
      ok2 = pcall(function() list:Sort(function(a, b) error("no order") end) end)
      story:ExportJson()
      story.sceneName = "../x"
      ok3, err3 = pcall(function() story:ExportJson() end)
    )");
    auto global = [&](const char* name) {
      state.PushGlobal(name);
      std::string out = lua::Get<std::string>(state.L(), -1);
      lua_pop(state.L(), 1);
      return out;
    };
    state.DoString("ok = tostring(ok) ok2 = tostring(ok2) ok3 = tostring(ok3)");
    EXPECT_EQ(global("summary"), "4 3 InvokeEvent nil");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_NE(global("err").find("outside"), std::string::npos) << global("err");
    EXPECT_EQ(global("ok2"), "false");
    EXPECT_EQ(global("ok3"), "false");
    EXPECT_NE(global("err3").find("../x"), std::string::npos) << global("err3");
    state.Dispose();
  }
  lua::FileSource::SetCurrent(nullptr);
  // The failed sort left the sorted order; the export wrote it with short floats.
  ASSERT_EQ(c->SceneCommandList->Count(), 4);
  std::string text =
      fixtures::ReadFile(project_.path() / "Assets/GameAssets/StoryScene/Harbour/SceneCommand/7.json");
  auto j = nlohmann::json::parse(text);
  EXPECT_EQ(j[0]["cmdType"], "InvokeEvent");
  EXPECT_EQ(j[0]["eventKey"], "start");
  EXPECT_NE(text.find("\"duration\":0.1,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"duration\":0.3,"), std::string::npos) << text;
  EXPECT_EQ(FileCount(), 1);
}

}  // namespace
}  // namespace ZuFramework
