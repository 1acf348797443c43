// Component types in the type registry: look-ups and AddComponent by name,
// calls by method name (SendMessage, delayed Invoke on the virtual clock),
// and the frame steps platform libraries register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/register.h"

namespace {

using engine::Component;
using engine::ComponentType;
using engine::Engine;
using engine::GameObject;

std::vector<std::string> g_calls;

struct Receiver : Component {
  void Ping() { g_calls.push_back(name() + ".Ping"); }
  void Say(std::string text) { g_calls.push_back(name() + ".Say " + text); }
  void Scale(float k) { g_calls.push_back(name() + ".Scale " + std::to_string(static_cast<int>(k * 10))); }
  void Fail() { throw std::runtime_error("receiver failed"); }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
};
struct LoudReceiver : Receiver {
  void Shout() { g_calls.push_back(name() + ".Shout"); }
};
struct Bystander : Component {
  void Ping() { g_calls.push_back("bystander must not be called"); }  // not declared callable
};

class ComponentCalls : public testing::Test {
 protected:
  ComponentCalls() {
    engine::RegisterTypes(registry_);
    auto& m = registry_.Module("test");
    m.Class<Receiver>("Receiver", "Test")
        .Base<Component>()
        .Attribute(ComponentType::Of<Receiver>()
                       .Method("Ping", &Receiver::Ping)
                       .Method("Say", &Receiver::Say)
                       .Method("Scale", &Receiver::Scale)
                       .Method("Fail", &Receiver::Fail));
    m.Class<LoudReceiver>("LoudReceiver", "Test")
        .Base<Receiver>()
        .Attribute(ComponentType::Of<LoudReceiver>().Method("Shout", &LoudReceiver::Shout));
    m.Class<Bystander>("Bystander", "Test").Base<Component>().Attribute(ComponentType::Of<Bystander>());
    engine_ = std::make_unique<Engine>(engine::EngineOptions().WithTypeRegistry(&registry_));
    g_calls.clear();
  }

  Receiver* Add(GameObject* object, const char* name, bool loud = false) {
    Receiver* r = loud ? object->AddComponent<LoudReceiver>() : object->AddComponent<Receiver>();
    r->SetName(name);
    return r;
  }

  di::TypeRegistry registry_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(ComponentCalls, SendMessageReachesEachComponentThatDeclaresTheMethodOnce) {
  GameObject* o = GameObject::Create("o");
  Add(o, "a");
  o->AddComponent<Bystander>();
  Add(o, "b", /*loud=*/true);
  EXPECT_EQ(o->SendMessage("Ping"), 2u);  // LoudReceiver inherits Ping through the registered base
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Ping", "b.Ping"}));
  g_calls.clear();
  EXPECT_EQ(o->SendMessage("Shout"), 1u);
  EXPECT_EQ(o->SendMessage("Nobody"), 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Shout"}));

  g_calls.clear();
  o->SendMessage("Say", std::string("hi"));
  o->SendMessage("Scale", engine::MethodArgument(2));  // a whole number for a float parameter
  o->SendMessage("Ping", std::string("ignored"));      // a method without a parameter takes any call
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Say hi", "b.Say hi", "a.Scale 20", "b.Scale 20", "a.Ping",
                                               "b.Ping"}));
}

TEST_F(ComponentCalls, AFailingReceiverIsLoggedAndTheOthersStillGetTheCall) {
  GameObject* o = GameObject::Create("o");
  Add(o, "a");
  Add(o, "b");
  engine::ConsoleCapture console(false);
  EXPECT_EQ(o->SendMessage("Fail"), 2u);
  EXPECT_EQ(console.Count(engine::LogType::Exception), 2u);
  console.Clear();
  g_calls.clear();
  o->SendMessage("Say");  // needs an argument
  o->SendMessage("Say", engine::MethodArgument(true));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(console.Contains("the method needs a string, got no argument"));
  EXPECT_TRUE(console.Contains("got boolean true"));
  o->SetActive(false);
  EXPECT_EQ(o->SendMessage("Ping"), 0u);  // nothing reaches an inactive object
}

TEST_F(ComponentCalls, InvokeRunsOnceAfterItsDelayOnTheVirtualClock) {
  GameObject* o = GameObject::Create("o");
  Receiver* r = Add(o, "a");
  r->Invoke("Ping", 0.5);
  EXPECT_TRUE(r->IsInvoking("Ping"));
  engine_->RunFor(0.45);
  EXPECT_TRUE(g_calls.empty());
  engine_->RunFor(0.1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Ping"}));
  EXPECT_FALSE(r->IsInvoking("Ping"));
  engine_->RunFor(2);
  EXPECT_EQ(g_calls.size(), 1u);  // once
}

TEST_F(ComponentCalls, ACancelledOrOrphanedInvokeNeverRuns) {
  GameObject* o = GameObject::Create("o");
  Receiver* cancelled = Add(o, "cancelled");
  Receiver* other = Add(o, "other");
  cancelled->Invoke("Ping", 0.2);
  cancelled->Invoke("Shout", 0.2);  // not declared on Receiver: an error line, nothing scheduled
  other->Invoke("Ping", 0.2);
  cancelled->CancelInvoke("Ping");
  EXPECT_FALSE(cancelled->IsInvoking());
  GameObject* doomed = GameObject::Create("doomed");
  Add(doomed, "destroyed")->Invoke("Ping", 0.2);
  engine::Destroy(doomed);
  engine_->RunFor(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"other.Ping"}));

  // Cancelling every method at once, and a time scale of 2 halving the wait.
  g_calls.clear();
  other->Invoke("Ping", 1);
  other->Invoke("Say", 1);
  other->CancelInvoke();
  engine_->SetTimeScale(2);
  other->Invoke("Ping", 1);
  engine_->RunFor(0.55);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"other.Ping"}));
}

TEST_F(ComponentCalls, LookUpsAndAddComponentByTypeName) {
  GameObject* o = GameObject::Create("o");
  Receiver* plain = Add(o, "plain");
  Receiver* loud = Add(o, "loud", true);
  EXPECT_EQ(o->GetComponent("Receiver"), plain);
  EXPECT_EQ(o->GetComponent("Test.LoudReceiver"), loud);                            // full name
  EXPECT_EQ(o->GetComponents("Receiver"), (std::vector<Component*>{plain, loud}));  // derived types count
  EXPECT_EQ(o->GetComponent("Transform"), o->transform());
  EXPECT_EQ(o->GetComponent("NoSuchType"), nullptr);
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(o->transform());
  EXPECT_EQ(o->GetComponentInChildren("LoudReceiver"), loud);
  EXPECT_EQ(child->GetComponentInParent("Receiver"), plain);

  engine::ConsoleCapture console(false);
  Component* made = child->AddComponent("Bystander");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<Bystander*>(made), nullptr);
  EXPECT_TRUE(made->hasAwoken());
  EXPECT_EQ(child->AddComponent("Transform"), nullptr);
  EXPECT_EQ(child->AddComponent("Nothing"), nullptr);
  EXPECT_EQ(console.Count(engine::LogType::Error), 2u);
}

struct LateRecorder : Component {
  void LateUpdate() override { g_calls.push_back("LateUpdate"); }
};

TEST_F(ComponentCalls, FrameStepsRunAtTheirPointsInOrderOfRegistration) {
  GameObject::Create("late")->AddComponent<LateRecorder>();
  engine_->Tick();  // Start
  g_calls.clear();
  engine_->AddFrameStep(engine::FrameStepPoint::EndOfFrame, [] { g_calls.push_back("end"); });
  engine_->AddFrameStep(engine::FrameStepPoint::AfterLateUpdate, [] { g_calls.push_back("after 1"); });
  Engine::FrameStepId second =
      engine_->AddFrameStep(engine::FrameStepPoint::AfterLateUpdate, [] { g_calls.push_back("after 2"); });
  Engine* e = engine_.get();
  engine_->AddFrameStep(engine::FrameStepPoint::BeforeLateUpdate, [e] {
    g_calls.push_back("before");
    // Added while its point runs: first runs in the next frame.
    if (g_calls.size() == 1)
      e->AddFrameStep(engine::FrameStepPoint::BeforeLateUpdate, [] { g_calls.push_back("before, added"); });
  });
  engine_->Tick();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"before", "LateUpdate", "after 1", "after 2", "end"}));

  g_calls.clear();
  EXPECT_TRUE(engine_->RemoveFrameStep(second));
  EXPECT_FALSE(engine_->RemoveFrameStep(second));
  engine_->AddFrameStep(engine::FrameStepPoint::AfterLateUpdate,
                        [] { throw std::runtime_error("step failed"); });
  engine::ConsoleCapture console(false);
  engine_->Tick();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"before", "before, added", "LateUpdate", "after 1", "end"}));
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "step failed"));
}

}  // namespace
