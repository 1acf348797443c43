// The animation player on the virtual clock: states played by name, per-layer
// state and normalized time, bool parameters and triggers, clip events calling
// methods by name, the call record, controllers read from JSON, and the
// physics and presentation components made by object templates.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "engine/rigidbody.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;

std::vector<std::string> g_heard;

struct Listener : engine::Component {
  void Step() { g_heard.push_back("Step"); }
  void Say(std::string word) { g_heard.push_back("Say " + word); }
  void Jump() {
    g_heard.push_back("Jump");
    GetComponent<Animator>()->Play("Idle");
  }
};

const char* kController = R"({
  "name": "Hero",
  "layers": [
    {"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "length": 2, "loop": true, "events": [{"time": 0.5, "function": "Step"}]},
      {"name": "Walk", "length": 1, "events": [
        {"time": 0.75, "function": "Say", "argument": "late"},
        {"time": 0, "function": "Say", "argument": "start"}]},
      {"name": "Hop", "length": 1, "events": [
        {"time": 0.2, "function": "Jump"}, {"time": 0.4, "function": "Step"}]}]},
    {"name": "Face", "states": [{"name": "Smile", "length": 4}, {"name": "Walk", "length": 3}]}],
  "parameters": [{"name": "IsAutoMode", "type": "Bool", "default": true}, {"name": "Pressed", "type": "Trigger"}]
})";

class AnimatorTest : public testing::Test {
 protected:
  AnimatorTest() {
    engine::RegisterTypes(registry_);
    registry_.Module("test")
        .Class<Listener>("Listener", "Test")
        .Base<engine::Component>()
        .Attribute(engine::ComponentType::Of<Listener>()
                       .Method("Step", &Listener::Step)
                       .Method("Say", &Listener::Say)
                       .Method("Jump", &Listener::Jump));
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithTypeRegistry(&registry_));
    GameObject* hero = GameObject::Create("Hero");
    hero->AddComponent<Listener>();
    animator_ = hero->AddComponent<Animator>();
    animator_->SetController(AnimatorController::FromJson(nlohmann::json::parse(kController)));
    g_heard.clear();
  }

  float Time(int layer = 0) const { return animator_->GetCurrentAnimatorStateInfo(layer).normalizedTime; }

  di::TypeRegistry registry_;
  engine::ConsoleCapture console_{false};
  std::unique_ptr<engine::Engine> engine_;
  Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, PlaysStatesByNameOnTheirLayer) {
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
  EXPECT_FALSE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Walk"));
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(1).IsName("Smile"));  // the first state by default

  animator_->Play("Walk");  // the first layer that has it
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(1).IsName("Smile"));
  animator_->Play("Face.Walk", -1, 0.5f);  // the full path picks the layer
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(1).IsName("Walk"));
  EXPECT_FLOAT_EQ(Time(1), 0.5f);
  animator_->Play("Walk", 1, 0.25f);
  EXPECT_FLOAT_EQ(Time(1), 0.25f);
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(1).length, 3);

  animator_->Play("Smile", 0);  // not on that layer
  animator_->Play("Run");
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  EXPECT_EQ(console_.Count(engine::LogType::Warning), 2u);
  EXPECT_THROW(animator_->GetCurrentAnimatorStateInfo(2), std::out_of_range);
}

TEST_F(AnimatorTest, TimeFollowsTheFramesAndTheSpeed) {
  engine_->RunFrames(4, 0.25);
  EXPECT_FLOAT_EQ(Time(), 0.5f);  // 1 s of 2
  animator_->SetSpeed(2);
  engine_->Tick(0.25);
  EXPECT_FLOAT_EQ(Time(), 0.75f);
  animator_->Play("Walk", 0, 0.5f);
  animator_->Update(0);  // applied at once, nothing passes
  EXPECT_FLOAT_EQ(Time(), 0.5f);
  animator_->Update(0.1f);  // by hand, times the speed
  EXPECT_FLOAT_EQ(Time(), 0.7f);
  engine_->Tick(0.5);  // past the end of a clip that does not loop: the time goes on
  EXPECT_FLOAT_EQ(Time(), 1.7f);
  EXPECT_THROW(animator_->Update(-1), std::invalid_argument);
  EXPECT_THROW(animator_->SetSpeed(-1), std::invalid_argument);
}

TEST_F(AnimatorTest, ClipEventsCallMethodsByNameOncePerPass) {
  animator_->Play("Walk");
  animator_->Update(0.5f);
  EXPECT_EQ(g_heard, std::vector<std::string>{"Say start"});  // the start's event on the first update
  animator_->Update(0.25f);                                   // reaches 0.75
  animator_->Update(1);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Say start", "Say late"}));

  g_heard.clear();
  animator_->Play("Idle");  // loops every 2 s: 0.5, 2.5, 4.5
  animator_->Update(4.6f);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Step", "Step", "Step"}));

  g_heard.clear();
  animator_->Play("Hop");  // its first event plays Idle: Hop's second event never comes
  animator_->Update(0.5f);
  EXPECT_EQ(g_heard, std::vector<std::string>{"Jump"});
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, EventsWithoutReceiverWarn) {
  animator_->gameObject()->GetComponent<Listener>()->SetEnabled(false);  // disabled ones are still called
  animator_->Update(0.6f);
  EXPECT_EQ(g_heard, std::vector<std::string>{"Step"});
  engine::DestroyImmediate(animator_->gameObject()->GetComponent<Listener>());
  animator_->Update(2);
  EXPECT_TRUE(console_.Contains(engine::LogType::Warning, "no component takes the event \"Step\""));
}

TEST_F(AnimatorTest, ParametersTriggersAndTheCallRecord) {
  EXPECT_TRUE(animator_->GetBool("IsAutoMode"));
  animator_->SetBool("IsAutoMode", false);
  animator_->SetTrigger("Pressed");
  EXPECT_FALSE(animator_->GetBool("IsAutoMode"));
  EXPECT_TRUE(animator_->IsTriggerSet("Pressed"));
  engine_->RunFrames(3);  // nothing consumes a trigger
  EXPECT_TRUE(animator_->IsTriggerSet("Pressed"));
  animator_->ResetTrigger("Pressed");
  EXPECT_FALSE(animator_->IsTriggerSet("Pressed"));
  animator_->SetTrigger("IsAutoMode");  // a bool, not a trigger
  animator_->SetBool("Missing", true);
  EXPECT_EQ(console_.Count(engine::LogType::Warning), 2u);
  animator_->Play("Walk", 1, 0.5f);

  std::vector<std::string> calls;
  for (const auto& c : animator_->calls()) calls.push_back(c.Describe());
  EXPECT_EQ(calls, (std::vector<std::string>{"SetBool IsAutoMode false", "SetTrigger Pressed",
                                             "ResetTrigger Pressed", "SetTrigger IsAutoMode",
                                             "SetBool Missing true", "Play Walk layer 1 at 0.5"}));
  animator_->ClearCalls();
  EXPECT_TRUE(animator_->calls().empty());
}

TEST_F(AnimatorTest, ControllersThatDoNotFitAreRefused) {
  const char* bad[] = {
      R"({"layers": []})",
      R"({"layers": [{"states": [{"length": 1}]}]})",
      R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})",
      R"({"layers": [{"defaultState": "B", "states": [{"name": "A"}]}]})",
      R"({"layers": [{"states": [{"name": "A", "events": [{"time": 1}]}]}]})",
      R"({"layers": [{"states": []}], "parameters": [{"name": "P", "type": "Float"}]})",
      R"({"layers": [{"states": [{"name": 5}]}]})",
  };
  for (const char* text : bad)
    EXPECT_THROW(AnimatorController::FromJson(nlohmann::json::parse(text)), std::invalid_argument) << text;
  auto round = AnimatorController::FromJson(
      AnimatorController::FromJson(nlohmann::json::parse(kController))->ToJson());
  EXPECT_EQ(std::get<std::string>(round->layers[0].states[1].events[0].argument), "start");  // sorted by time
}

TEST_F(AnimatorTest, TemplatesMakeTheSceneComponents) {
  auto tmpl = engine::ObjectTemplate::FromJson(R"({
    "name": "Die", "position": [0, 3, 0],
    "components": [
      {"type": "Rigidbody", "fields": {"mass": 2, "constraints": 126}},
      {"type": "MeshCollider", "fields": {"sharedMesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
                                                          "triangles": [0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2]}}},
      {"type": "Engine.Animator", "fields": {"speed": 0.5, "controller": {"layers": [{"states": [{"name": "Spin"}]}]}}}
    ]})");
  GameObject* die = engine::Instantiate(*tmpl);
  auto* body = die->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass(), 2);
  EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezeAll);
  EXPECT_EQ(die->GetComponent<engine::MeshCollider>()->sharedMesh()->vertices().size(), 4u);
  EXPECT_TRUE(die->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Spin"));
  EXPECT_NE(die->GetComponent("Collider"), nullptr);  // found by its base type's name

  auto bad = engine::ObjectTemplate::FromJson(R"({"components": [
      {"type": "MeshCollider", "fields": {"sharedMesh": {"vertices": [[0, 0, 0]], "triangles": [0, 0, 1]}}}]})");
  EXPECT_THROW(engine::Instantiate(*bad), engine::TemplateError);
}

}  // namespace
