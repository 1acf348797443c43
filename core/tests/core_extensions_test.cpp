// The host-side extensions: getting or adding a component.
#include <gtest/gtest.h>

#include "core/game_object_extensions.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui/canvas_group.h"

namespace {

using ZuFramework::GameObjectExtensions;

TEST(GetOrAddComponent, GivesTheComponentThereAddsAMissingOneAndNullForAMissingObject) {
  engine::Engine engine;
  engine::GameObject* row = engine::GameObject::Create("Row");
  auto* added = GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row), added);
  EXPECT_EQ(row->GetComponents<ui::CanvasGroup>().size(), 1u);
  // A kind of the asked type counts as having one.
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<engine::Component>(row),
            row->GetComponent<engine::Component>());

  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(nullptr), nullptr);
  engine::DestroyImmediate(row);
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row), nullptr);
}

}  // namespace
