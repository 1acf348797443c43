// The shapes of story-scene layouts and task configurations that the
// authoring tools read and write: plain records without operations.
//
//   ZuFramework::StorySceneEditor::SceneData data;
//   data.objects.push_back({.taskID = 3, .objectType =
//   ZuFramework::StorySceneEditor::SceneObjectType::Character});
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector.h"

namespace ZuFramework {

namespace StorySceneEditor {

enum class SceneObjectType : std::int32_t { Object = 0, Character = 1, DialogGroup = 2, RoleGroup = 3 };

struct SceneInfo {
  std::string name;
  engine::Vector2 size{0, 0};
};

struct SceneRolePos {
  std::int32_t roleID = 0;
  engine::Vector2 position{0, 0};
  engine::Vector2 scale{1, 1};
};

struct SceneRoleGroup {
  std::int32_t roleGroupID = 0;
  std::vector<SceneRolePos> rolePos;
};

struct SceneObject {
  std::int32_t taskID = 0;
  SceneObjectType objectType = SceneObjectType::Object;
  engine::Vector2 position{0, 0};
  engine::Vector2 scale{1, 1};
  std::string prefab;  // asset path of the placed object
  std::shared_ptr<SceneRoleGroup> roleGroup;
};

struct SceneTaskPoint {
  std::int32_t taskID = 0;
  engine::Vector2 position{0, 0};
};

struct SceneSwitchButton {
  std::int32_t taskSeriesID = 0;
  engine::Vector2 position{0, 0};
};

struct SceneData {
  SceneInfo sceneInfo;
  std::vector<SceneObject> objects;
  std::vector<SceneTaskPoint> taskPoints;
  std::vector<SceneSwitchButton> switchButtons;
};

struct SceneDataAry {
  std::shared_ptr<std::vector<SceneData>> ary;  // none until the tool fills it
};

}  // namespace StorySceneEditor

struct TaskConfig {
  std::int32_t taskID = 0;
  std::int32_t unlockLevel = 0;
  std::vector<std::int32_t> needTaskIDs;
  std::int32_t taskSeriesID = 0;
  std::string taskName;
  std::int32_t iconAssetID = 0;
  std::vector<std::int32_t> submitPropID;
  std::vector<std::int32_t> submitPropLevel;
  std::vector<std::int32_t> submitPropNum;
  std::vector<std::int32_t> rewardPropID;
  std::vector<std::int32_t> rewardPropLevel;
  std::vector<std::int32_t> rewardPropNum;
};

struct TaskConfigAry {
  std::vector<TaskConfig> ary;
};

struct UIStorySceneTaskPointInspector {};

}  // namespace ZuFramework
