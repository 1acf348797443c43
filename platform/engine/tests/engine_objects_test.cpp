// Scene objects and components: lifecycle order, activation, destroy and
// handles, hierarchy, instantiation, scenes and application events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Handle;

std::vector<std::string> g_log;

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r") : tag(std::move(tag)) { g_log.push_back(this->tag + ".ctor"); }
  void PostConstruct() override { g_log.push_back(tag + ".PostConstruct"); }
  void Awake() override { g_log.push_back(tag + ".Awake"); }
  void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
  void Start() override { g_log.push_back(tag + ".Start"); }
  void Update() override { g_log.push_back(tag + ".Update"); }
  void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { g_log.push_back(tag + ".Pause" + (p ? "1" : "0")); }
  void OnApplicationFocus(bool f) override { g_log.push_back(tag + ".Focus" + (f ? "1" : "0")); }
  void OnApplicationQuit() override { g_log.push_back(tag + ".Quit"); }
  std::string tag;
};

class SubRecorder : public Recorder {
 public:
  SubRecorder() : Recorder("sub") {}
};

class EngineObjects : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  std::vector<std::string> Take() { return std::exchange(g_log, {}); }
  Engine engine_{engine::EngineOptions{}};
};

using Lines = std::vector<std::string>;

TEST_F(EngineObjects, AddComponentConstructsHooksWakesAndEnablesInsideTheCall) {
  auto* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>("a");
  EXPECT_EQ(Take(), (Lines{"a.ctor", "a.PostConstruct", "a.Awake", "a.OnEnable"}));
  EXPECT_TRUE(r->hasAwoken());
  EXPECT_FALSE(r->hasStarted());
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));
}

TEST_F(EngineObjects, InactiveObjectWakesItsComponentsAtFirstActivation) {
  auto* go = GameObject::Create("A");
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>("a");
  EXPECT_EQ(Take(), (Lines{"a.ctor", "a.PostConstruct"}));
  engine_.Tick();
  EXPECT_TRUE(Take().empty());
  go->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"a.OnDisable", "a.OnEnable"}));  // wakes only once
  EXPECT_TRUE(r->hasAwoken());
}

TEST_F(EngineObjects, ComponentDestroyedBeforeWakingGetsNoDestroyCallback) {
  auto* go = GameObject::Create("A");
  go->SetActive(false);
  Handle<Recorder> r = go->AddComponent<Recorder>("a");
  Take();
  engine::Destroy(go);
  engine_.Tick();
  EXPECT_FALSE(r);
  EXPECT_TRUE(Take().empty());
}

TEST_F(EngineObjects, ChildOfInactiveParentWakesWhenTheParentActivates) {
  auto* parent = GameObject::Create("P");
  auto* child = GameObject::Create("C");
  parent->SetActive(false);
  child->transform()->SetParent(parent->transform());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  child->AddComponent<Recorder>("c");
  parent->AddComponent<Recorder>("p");
  Take();
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(EngineObjects, UpdatesRunInOrderOfAdditionAcrossObjects) {
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B");
  a->AddComponent<Recorder>("1");
  b->AddComponent<Recorder>("2");
  a->AddComponent<Recorder>("3");
  Take();
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"1.Start", "2.Start", "3.Start", "1.Update", "2.Update", "3.Update",
                           "1.LateUpdate", "2.LateUpdate", "3.LateUpdate"}));
}

TEST_F(EngineObjects, DisabledComponentSkipsUpdateAndStartsWhenEnabled) {
  auto* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>("a");
  r->SetEnabled(false);
  Take();
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{}));
  r->SetEnabled(true);
  EXPECT_EQ(Take(), (Lines{"a.OnEnable"}));
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
  r->SetEnabled(false);
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"a.OnDisable"}));
}

TEST_F(EngineObjects, DestroyIsDeferredToTheFrameEndAndHandlesThenReadMissing) {
  auto* parent = GameObject::Create("P");
  auto* child = GameObject::Create("C");
  child->transform()->SetParent(parent->transform());
  Handle<Recorder> p = parent->AddComponent<Recorder>("p");
  Handle<Recorder> c = child->AddComponent<Recorder>("c");
  Handle<GameObject> childHandle = child;
  engine_.Tick();
  Take();

  engine::Destroy(parent);
  EXPECT_TRUE(p);  // still there until the frame ends
  EXPECT_TRUE(parent->IsDestroyPending());
  EXPECT_TRUE(Take().empty());
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable",
                           "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  EXPECT_FALSE(childHandle);
  EXPECT_TRUE(p.WasDestroyed());
  EXPECT_EQ(p.Get(), nullptr);
  EXPECT_EQ(GameObject::Find("C"), nullptr);
  engine_.Tick();
  EXPECT_TRUE(Take().empty());
}

TEST_F(EngineObjects, DestroyImmediateRunsCallbacksInsideTheCall) {
  auto* go = GameObject::Create("A");
  Handle<Recorder> r = go->AddComponent<Recorder>("a");
  Take();
  engine::DestroyImmediate(r.Get());
  EXPECT_EQ(Take(), (Lines{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_FALSE(go->IsDestroyed());
}

TEST_F(EngineObjects, ComponentDestroyingItsOwnObjectInUpdateIsSafe) {
  struct SelfDestroyer : Component {
    void Update() override {
      engine::DestroyImmediate(gameObject());
      ++updates;  // the object is gone; this component's memory stays valid until the frame ends
    }
    int updates = 0;
  };
  auto* go = GameObject::Create("A");
  Handle<SelfDestroyer> s = go->AddComponent<SelfDestroyer>();
  engine_.Tick();
  EXPECT_FALSE(s);
  engine_.Tick();
}

TEST_F(EngineObjects, GetComponentFindsSubclassesInOrderOfAddition) {
  auto* go = GameObject::Create("A");
  go->AddComponent<SubRecorder>();
  auto* plain = go->AddComponent<Recorder>("plain");
  ASSERT_NE(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(go->GetComponent<Recorder>()->tag, "sub");
  EXPECT_EQ(go->GetComponents<Recorder>().size(), 2u);
  EXPECT_EQ(go->GetComponent<SubRecorder>()->tag, "sub");
  EXPECT_EQ(plain->GetComponent<engine::Transform>(), go->transform());
}

TEST_F(EngineObjects, FindByNameAndChildPaths) {
  auto* root = GameObject::Create("Root");
  auto* panel = GameObject::Create("Panel");
  auto* button = GameObject::Create("Button");
  panel->transform()->SetParent(root->transform());
  button->transform()->SetParent(panel->transform());
  EXPECT_EQ(GameObject::Find("Button"), button);
  EXPECT_EQ(root->transform()->Find("Panel"), panel->transform());
  EXPECT_EQ(root->transform()->Find("Panel/Button"), button->transform());
  EXPECT_EQ(root->transform()->Find("Button"), nullptr);  // not a direct child
  EXPECT_EQ(button->transform()->root(), root->transform());
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Button"), nullptr);                           // inactive objects are not found
  EXPECT_EQ(root->transform()->Find("Panel/Button"), button->transform());  // children are
  EXPECT_THROW(root->transform()->SetParent(button->transform()), std::invalid_argument);
}

// A component with a reference that Instantiate must point into the copy.
class Linker : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override {
    target = map.Map(target);
    outside = map.Map(outside);
  }
  void Awake() override { g_log.push_back("Linker.Awake " + gameObject()->name()); }
  int value = 0;
  Handle<GameObject> target;
  Handle<GameObject> outside;
};

TEST_F(EngineObjects, InstantiateCopiesTheTreeAndPointsInnerReferencesAtTheCopy) {
  auto* other = GameObject::Create("Other");
  auto* root = GameObject::Create("Root");
  auto* child = GameObject::Create("Child");
  child->transform()->SetParent(root->transform());
  auto* link = root->AddComponent<Linker>();
  link->value = 42;
  link->target = child;
  link->outside = other;
  root->AddComponent<Recorder>("uncopyable");
  Take();

  engine::ConsoleCapture capture(false);
  GameObject* copy = engine::Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Root(Clone)");
  EXPECT_NE(copy, root);
  auto* copiedLink = copy->GetComponent<Linker>();
  ASSERT_NE(copiedLink, nullptr);
  EXPECT_EQ(copiedLink->value, 42);
  engine::Transform* copiedChild = copy->transform()->Find("Child");
  ASSERT_NE(copiedChild, nullptr);
  EXPECT_EQ(copiedLink->target.Get(), copiedChild->gameObject());
  EXPECT_NE(copiedLink->target.Get(), child);
  EXPECT_EQ(copiedLink->outside.Get(), other);  // outside the tree: unchanged
  EXPECT_EQ(copy->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "cannot be copied"));
  EXPECT_EQ(Take(), (Lines{"Linker.Awake Root(Clone)"}));  // wakes on creation
}

TEST_F(EngineObjects, InstantiateOfInactiveObjectDoesNotWake) {
  auto* root = GameObject::Create("Root");
  root->SetActive(false);
  root->AddComponent<Linker>();
  GameObject* copy = engine::Instantiate(root);
  EXPECT_TRUE(Take().empty());
  copy->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"Linker.Awake Root(Clone)"}));
}

TEST_F(EngineObjects, PersistentObjectsSurviveASceneLoad) {
  engine_.RegisterScene("First", [] {
    GameObject::Create("Keep")->AddComponent<Recorder>("keep");
    GameObject::Create("Drop")->AddComponent<Recorder>("drop");
    engine::DontDestroyOnLoad(GameObject::Find("Keep"));
  });
  engine_.RegisterScene("Second", [] { GameObject::Create("New"); });
  engine_.LoadScene("First");
  Handle<GameObject> keep = GameObject::Find("Keep");
  Handle<GameObject> drop = GameObject::Find("Drop");
  Take();
  engine_.LoadScene("Second");
  EXPECT_EQ(Take(), (Lines{"drop.OnDisable", "drop.OnDestroy"}));
  EXPECT_TRUE(keep);
  EXPECT_TRUE(keep->persistent());
  EXPECT_FALSE(drop);
  EXPECT_NE(GameObject::Find("New"), nullptr);
  EXPECT_EQ(engine_.activeSceneName(), "Second");
  EXPECT_THROW(engine_.LoadScene("Nowhere"), std::invalid_argument);
}

TEST_F(EngineObjects, ExceptionInOneUpdateIsLoggedAndTheOthersStillUpdate) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("update failed"); }
  };
  auto* go = GameObject::Create("A");
  go->AddComponent<Recorder>("before");
  go->AddComponent<Thrower>();
  go->AddComponent<Recorder>("after");
  engine::ConsoleCapture capture(false);
  engine_.Tick();
  engine_.Tick();
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 2u);
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "std::runtime_error: update failed"));
  auto log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "before.Update"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "after.Update"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "after.LateUpdate"), 2);
}

TEST_F(EngineObjects, PauseAndFocusAreBroadcastThenRaised) {
  auto* go = GameObject::Create("A");
  go->AddComponent<Recorder>("a");
  go->AddComponent<Recorder>("b");
  engine_.pauseChanged().Add([](bool p) { g_log.push_back(std::string("event.Pause") + (p ? "1" : "0")); });
  engine_.focusChanged().Add([](bool f) { g_log.push_back(std::string("event.Focus") + (f ? "1" : "0")); });
  Take();
  engine_.SimulatePause(true);
  engine_.SimulatePause(true);  // no change, no broadcast
  engine_.SimulateFocus(false);
  engine_.SimulatePause(false);
  EXPECT_EQ(Take(), (Lines{"a.Pause1", "b.Pause1", "event.Pause1", "a.Focus0", "b.Focus0", "event.Focus0",
                           "a.Pause0", "b.Pause0", "event.Pause0"}));
}

TEST_F(EngineObjects, QuitBroadcastsThenRaisesQuittingThenDestroysEverything) {
  auto* kept = GameObject::Create("Kept");
  engine::DontDestroyOnLoad(kept);
  kept->AddComponent<Recorder>("a");
  GameObject::Create("B")->AddComponent<Recorder>("b");
  engine_.quitting().Add([] { g_log.push_back("event.quitting"); });
  engine_.Tick();
  Take();
  engine_.Quit();
  EXPECT_EQ(Take(), (Lines{"a.Quit", "b.Quit", "event.quitting", "a.OnDisable", "a.OnDestroy", "b.OnDisable",
                           "b.OnDestroy"}));
  EXPECT_TRUE(engine_.hasQuit());
  EXPECT_EQ(engine_.objectCount(), 0u);
  engine_.Tick();  // nothing runs after quit
  EXPECT_TRUE(Take().empty());
}

TEST_F(EngineObjects, QuitRequestedInsideAFrameTakesEffectAtItsEnd) {
  struct Quitter : Component {
    void Update() override { Engine::Current()->Quit(); }
  };
  auto* go = GameObject::Create("A");
  go->AddComponent<Quitter>();
  go->AddComponent<Recorder>("r");
  Take();
  engine_.RunFrames(10);
  EXPECT_EQ(Take(), (Lines{"r.Start", "r.Update", "r.LateUpdate", "r.Quit", "r.OnDisable", "r.OnDestroy"}));
  EXPECT_EQ(engine_.frameCount(), 1);
}

TEST_F(EngineObjects, StartRunsInOrderOfAdditionWhateverTheEnableOrder) {
  auto* go = GameObject::Create("A");
  auto* first = go->AddComponent<Recorder>("1");
  auto* second = go->AddComponent<Recorder>("2");
  first->SetEnabled(false);
  second->SetEnabled(false);
  engine_.Tick();
  second->SetEnabled(true);
  first->SetEnabled(true);
  Take();
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"1.Start", "2.Start", "1.Update", "2.Update", "1.LateUpdate", "2.LateUpdate"}));
}

TEST_F(EngineObjects, ComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
  struct Adder : Component {
    void Update() override {
      if (!added) gameObject()->AddComponent<Recorder>("late");
      added = true;
    }
    bool added = false;
  };
  auto* go = GameObject::Create("A");
  go->AddComponent<Adder>();
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"late.ctor", "late.PostConstruct", "late.Awake", "late.OnEnable"}));
  engine_.Tick();
  EXPECT_EQ(Take(), (Lines{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(EngineObjects, EachComponentSeesTheOnesAddedBeforeItAwake) {
  struct First : Component {
    void Awake() override { woke = true; }
    bool woke = false;
  };
  struct Checker : Component {
    void Awake() override { sawFirstAwake = GetComponent<First>() != nullptr && GetComponent<First>()->woke; }
    bool sawFirstAwake = false;
  };
  auto* go = GameObject::Create("Launch");
  go->AddComponent<First>();
  EXPECT_TRUE(go->AddComponent<Checker>()->sawFirstAwake);
}

TEST_F(EngineObjects, HandlesConvertToBaseAndCastBack) {
  auto* go = GameObject::Create("A");
  Handle<SubRecorder> sub = go->AddComponent<SubRecorder>();
  Handle<Component> base = sub;
  EXPECT_EQ(base.Get(), sub.Get());
  EXPECT_EQ(engine::HandleCast<SubRecorder>(base), sub);
  EXPECT_FALSE(engine::HandleCast<Linker>(base));
  Handle<engine::Object> any = go;
  engine::DestroyImmediate(go);
  EXPECT_FALSE(any);
  EXPECT_FALSE(base);
  EXPECT_TRUE(any.WasDestroyed());
  Handle<GameObject> never;
  EXPECT_FALSE(never.WasDestroyed());
}

TEST_F(EngineObjects, InstantiatePointsComponentReferencesAtTheCopiedComponents) {
  struct Pointer : Component {
    std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
    void RemapReferences(const engine::CloneMap& map) override { peer = map.Map(peer); }
    Handle<Linker> peer;
  };
  auto* root = GameObject::Create("Root");
  auto* child = GameObject::Create("Child");
  child->transform()->SetParent(root->transform());
  auto* linker = child->AddComponent<Linker>();
  root->AddComponent<Pointer>()->peer = linker;
  GameObject* copy = engine::Instantiate(root);
  auto* copiedPointer = copy->GetComponent<Pointer>();
  ASSERT_TRUE(copiedPointer->peer);
  EXPECT_NE(copiedPointer->peer.Get(), linker);
  EXPECT_EQ(copiedPointer->peer->gameObject()->transform()->parent(), copy->transform());
}

TEST_F(EngineObjects, InstantiateThatFailsToCopyLeavesNothingBehind) {
  struct Refuses : Component {
    std::unique_ptr<Component> Clone() const override { throw std::runtime_error("no copies"); }
  };
  auto* root = GameObject::Create("Root");
  GameObject::Create("Child")->transform()->SetParent(root->transform());
  root->AddComponent<Refuses>();
  std::size_t before = engine_.objectCount();
  EXPECT_THROW(engine::Instantiate(root), std::runtime_error);
  EXPECT_EQ(engine_.objectCount(), before);
  EXPECT_EQ(GameObject::Find("Root(Clone)"), nullptr);
}

TEST_F(EngineObjects, LoadingASceneFromAnUpdateOfAnObjectThatGoesIsSafe) {
  struct Loader : Component {
    void Update() override { Engine::Current()->LoadScene("Next"); }
  };
  engine_.RegisterScene("Next", [] { GameObject::Create("Fresh"); });
  Handle<GameObject> old = GameObject::Create("Old");
  old->AddComponent<Loader>();
  old->AddComponent<Recorder>("r");
  Take();
  engine_.Tick();
  EXPECT_FALSE(old);
  EXPECT_NE(GameObject::Find("Fresh"), nullptr);
  auto log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "r.Update"), 0);  // destroyed before its turn
  EXPECT_EQ(std::count(log.begin(), log.end(), "r.OnDestroy"), 1);
}

}  // namespace
