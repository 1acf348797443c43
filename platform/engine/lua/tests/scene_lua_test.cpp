// Physics, cameras, sprites and the animation player through the real
// binding and LuaJIT: settings and one step by hand, bodies and colliders
// found by type name, the main camera, animator calls from a script.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/rigidbody.h"
#include "engine/sprite_renderer.h"
#include "fixtures/lua_chunk.h"
#include "lua/lua.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Sets up the engine, its types and the Lua API for each test. No test component is registered,
// because the tests use the engine's own.
class SceneLua : public testing::Test {
 protected:
  SceneLua() {
    engine::RegisterTypes(registry_);
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions().WithTypeRegistry(&registry_));
    engine::RegisterLuaApi(state_);
    state_.Start();
  }
  // Disposes the Lua state while engine_ and registry_ are still alive, as members are destroyed
  // after this body.
  ~SceneLua() override { state_.Dispose(); }
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state_, chunk); }
  // Gives the value of a Lua expression as text, so numbers and booleans are compared as "1" or
  // "false".
  std::string Text(const std::string& expression) { return fixtures::LuaText(state_, expression); }

  fixtures::BindingScripts scripts_;
  // Must stay above engine_, which holds its address and is destroyed first.
  di::TypeRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
  lua::LuaState state_;
};

// Automatic simulation is switched off and gravity set to zero, so the single Simulate call and
// the one force account for all of the speed.
TEST_F(SceneLua, ScriptsStepTheWorldByHandAndMoveBodies) {
  GameObject* die = GameObject::Create("Die");
  die->AddComponent<engine::BoxCollider>();
  auto* body = die->AddComponent<engine::Rigidbody>();
  ASSERT_EQ(Run(R"(
    local P = Engine.Physics
    P.autoSimulation = false
    P.gravity = Vector3(0, 0, 0)
    local rb = Engine.GameObject.Find("Die"):GetComponent("Rigidbody")
    rb.mass = 2
    rb:AddForce(Vector3(0, 0, 100))
    P.Simulate(0.02)
    speed = rb.velocity.z
    rb.constraints = Engine.RigidbodyConstraints.FreezePositionX
    box = rb:GetComponent("BoxCollider")
    box.size = Vector3(2, 1, 1)
    trigger = box.isTrigger
    owner = box.attachedRigidbody == rb
  )"),
            "");
  EXPECT_FALSE(engine::Physics::autoSimulation());
  EXPECT_EQ(engine::Physics::gravity(), Vector3::zero());
  EXPECT_EQ(Text("speed"), "1");  // 100 * 0.02 / 2
  // The script assigned a number from the Engine.RigidbodyConstraints table, and it arrives in C++
  // as the matching enumerator.
  EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezePositionX);
  EXPECT_EQ(die->GetComponent<engine::BoxCollider>()->size(), (Vector3{2, 1, 1}));
  EXPECT_EQ(Text("trigger"), "false");
  // The collider and the body share one game object, so the body it is attached to equals the one
  // the script already holds.
  EXPECT_EQ(Text("owner"), "true");
  EXPECT_NE(Run("Engine.Physics.Simulate(0)"), "");
  EXPECT_NE(Run("Engine.GameObject.Find('Die'):GetComponent('Rigidbody').mass = -1"), "");
}

// The mesh is given to one collider in C++, passed to the other in Lua, then taken from the first.
TEST_F(SceneLua, ScriptsHandMeshesBetweenColliders) {
  auto* first = GameObject::Create("A")->AddComponent<engine::MeshCollider>();
  auto* second = GameObject::Create("B")->AddComponent<engine::MeshCollider>();
  first->SetSharedMesh(engine::Mesh::Box({1, 1, 1}, "Cube"));
  ASSERT_EQ(Run(R"(
    local a = Engine.GameObject.Find("A"):GetComponent("MeshCollider")
    local b = Engine.GameObject.Find("B"):GetComponent("MeshCollider")
    b.sharedMesh = a.sharedMesh
    name = a.sharedMesh.name
    a.sharedMesh = nil
  )"),
            "");
  EXPECT_EQ(Text("name"), "Cube");
  // A fatal check, because the next line dereferences the mesh.
  ASSERT_TRUE(second->sharedMesh());
  // Clearing the first collider's mesh leaves this one in place: the second collider holds its own
  // reference.
  EXPECT_EQ(second->sharedMesh()->name(), "Cube");
  // Assigning nil in Lua reaches the setter as a null mesh.
  EXPECT_EQ(first->sharedMesh(), nullptr);
}

TEST_F(SceneLua, ScriptsReachTheMainCameraSpritesAndAnimators) {
  GameObject* cam = GameObject::Create("Camera");
  // Engine.Camera.main finds the camera by this tag, so without it the script would have no camera
  // to work on.
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  GameObject* icon = GameObject::Create("Icon");
  icon->AddComponent<engine::SpriteRenderer>();
  auto* animator = icon->AddComponent<engine::Animator>();
  // The controller supplies the names that the script uses: the state to play and the two
  // parameters. IsAutoMode gives no type and is used as a bool.
  animator->SetController(engine::AnimatorController::FromJson(nlohmann::json::parse(
      R"({"layers": [{"states": [{"name": "Idle"}, {"name": "Spin"}]}],
          "parameters": [{"name": "IsAutoMode"}, {"name": "AutoAni", "type": "Trigger"}]})")));
  ASSERT_EQ(Run(R"(
    local cam = Engine.Camera.main
    cam.fieldOfView = 30
    cam.clearFlags = Engine.CameraClearFlags.Nothing
    centre = cam:WorldToScreenPoint(Vector3(0, 0, 10))
    local go = Engine.GameObject.Find("Icon")
    go:GetComponent("SpriteRenderer").color = Color(1, 1, 1, 0.5)
    local a = go:GetComponent("Animator")
    a:Play("Spin")
    a:SetBool("IsAutoMode", true)
    a:SetTrigger("AutoAni")
    a:ResetTrigger("AutoAni")
    auto = a:GetBool("IsAutoMode")
  )"),
            "");
  auto* camera = cam->GetComponent<engine::Camera>();
  EXPECT_EQ(camera->fieldOfView(), 30);
  EXPECT_EQ(camera->clearFlags(), engine::CameraClearFlags::Nothing);
  // The z of a screen point is its distance in front of the camera. The camera stands at the
  // origin looking along +Z, so the point lies 10 ahead.
  EXPECT_EQ(Text("centre.z"), "10");
  // 0.5 has an exact float representation, so plain equality works here.
  EXPECT_EQ(icon->GetComponent<engine::SpriteRenderer>()->color().a, 0.5f);
  // Play takes effect at once: no frame is run between the call and this check.
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Spin"));
  EXPECT_EQ(Text("auto"), "true");
  // Play, SetBool, SetTrigger and ResetTrigger are recorded; GetBool is a read and adds nothing.
  EXPECT_EQ(animator->calls().size(), 4u);
  EXPECT_NE(Run("Engine.Camera.main.clearFlags = 9"), "");
}

}  // namespace
