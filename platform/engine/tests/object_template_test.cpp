// Object templates: the JSON form and its checks, instantiation through the
// component types' field readers (values, references into the copy, other
// templates), independent copies, errors that leave nothing behind, and
// templates written from live objects.
#include <gtest/gtest.h>

#include <string>

#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/register.h"

namespace {

using engine::Component;
using engine::ComponentType;
using engine::Engine;
using engine::GameObject;
using engine::Handle;
using engine::ObjectTemplate;
using engine::TemplateError;
using engine::Transform;
using engine::Vector3;

enum class Mode { Idle = 0, Spin = 1, Wobble = 2 };

// Carries a field of each kind the template tests bind by member pointer: numbers, text, vectors,
// a curve, a list, an enum, three kinds of reference and another template. The starting values
// differ from those in kShop, so a field that was not read is noticed.
struct Spinner : Component {
  float speed = 1;
  std::string label = "none";
  Vector3 axis{0, 1, 0};
  engine::Quaternion tilt;
  engine::Color tint;
  engine::AnimationCurve curve;
  std::vector<int> steps;
  Mode mode = Mode::Idle;
  Handle<Transform> target;
  Handle<Spinner> peer;
  Handle<GameObject> holder;
  std::shared_ptr<const ObjectTemplate> spawn;
  float speedAtConstruction = -1, speedAtAwake = -1;
  // Records the speed at two moments. Template values arrive between them, so this hook sees the
  // default 1 and Awake sees 90; work that depends on field values belongs in Awake.
  void PostConstruct() override { speedAtConstruction = speed; }
  void Awake() override { speedAtAwake = speed; }
};

// Bound through a pair of custom functions in the fixture, not through a member pointer.
struct Plain : Component {
  int count = 0;
};

// References are paths from the root by object name, and the empty path is the root itself. The
// same path can serve different handle types: "Arm" yields the Spinner on that object because the
// field asks for one. "Spinner" and "Test.Spinner" name the same type, and "Hand" is inactive to
// test that waking is held back.
constexpr const char* kShop = R"({
  "name": "Shop", "layer": 5, "tag": "UI", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
  "components": [
    {"type": "Spinner", "fields": {
      "speed": 90, "label": "wheel", "axis": [0, 0, 1], "tilt": [0, 0, 45], "tint": [1, 0.5, 0],
      "curve": {"keys": [[0, 0, 0, 1], [1, 1, 1, 0]]}, "steps": [1, 2, 3], "mode": 2,
      "target": {"$ref": "Arm/Hand"}, "peer": {"$ref": "Arm"}, "holder": {"$ref": ""},
      "spawn": {"$template": "Assets/Smoke.prefab"}}}
  ],
  "children": [
    {"name": "Arm", "position": [0, 1, 0],
     "components": [{"type": "Test.Spinner", "enabled": false, "fields": {"speed": 5}}],
     "children": [{"name": "Hand", "active": false, "components": [{"type": "Plain", "fields": {"count": 7}}]}]}
  ]
})";

class ObjectTemplates : public testing::Test {
 protected:
  // Types are registered before the engine is built on the registry, and the smoke template is
  // registered before a test instantiates kShop, whose "spawn" field looks it up by path.
  ObjectTemplates() {
    engine::RegisterTypes(registry_);
    auto& m = registry_.Module("test");
    m.Class<Spinner>("Spinner", "Test")
        .Base<Component>()
        .Attribute(ComponentType::Of<Spinner>()
                       .Field("speed", &Spinner::speed)
                       .Field("label", &Spinner::label)
                       .Field("axis", &Spinner::axis)
                       .Field("tilt", &Spinner::tilt)
                       .Field("tint", &Spinner::tint)
                       .Field("curve", &Spinner::curve)
                       .Field("steps", &Spinner::steps)
                       .Field("mode", &Spinner::mode)
                       .Field("target", &Spinner::target)
                       .Field("peer", &Spinner::peer)
                       .Field("holder", &Spinner::holder)
                       .Field("spawn", &Spinner::spawn));
    // Reading multiplies by 10 and writing divides by 10, so 7 in JSON is 70 in memory and 7 again
    // when written. The factor shows that the custom functions were used, and changing just one of
    // them would break the round trip test.
    m.Class<Plain>("Plain", "Test")
        .Base<Component>()
        .Attribute(ComponentType::Of<Plain>().CustomField<Plain>(
            "count", [](Plain& p, const engine::FieldValue& v) { p.count = v.As<int>() * 10; },
            [](const Plain& p, const engine::FieldOutput&) { return nlohmann::json(p.count / 10); }));
    engine_ = std::make_unique<Engine>(engine::EngineOptions().WithTypeRegistry(&registry_));
    smoke_ = ObjectTemplate::FromJson(R"({"name": "Smoke"})");
    engine_->templates().Register("Assets/Smoke.prefab", smoke_);
  }

  // Declared before the engine, which is given its address: members are destroyed in reverse
  // order, so the registry outlives the engine.
  di::TypeRegistry registry_;
  std::unique_ptr<Engine> engine_;
  std::shared_ptr<ObjectTemplate> smoke_;
};

TEST_F(ObjectTemplates, InstantiateMakesObjectsComponentsAndFieldsAsWritten) {
  auto shop = ObjectTemplate::FromJson(kShop, "shop.prefab");
  Transform* canvas = GameObject::Create("Canvas")->transform();
  // The canvas stands away from the origin so that local and world positions differ: 100 + 1 = 101
  // on X.
  canvas->SetLocalPosition({100, 0, 0});
  GameObject* root = engine::Instantiate(*shop, canvas);

  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Shop(Clone)");
  EXPECT_EQ(root->transform()->parent(), canvas);
  EXPECT_TRUE(Vector3::Approximately(root->transform()->localPosition(), {1, 2, 3}));  // local placement kept
  EXPECT_TRUE(Vector3::Approximately(root->transform()->position(), {101, 2, 3}));
  // The 90 degree turn about Y carries +Z to +X.
  EXPECT_TRUE(Vector3::Approximately(root->transform()->forward(), Vector3::right()));
  EXPECT_EQ(root->transform()->localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(root->tag(), "UI");

  auto* spinner = root->GetComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->speed, 90);
  EXPECT_EQ(spinner->label, "wheel");
  EXPECT_EQ(spinner->axis, (Vector3{0, 0, 1}));
  EXPECT_TRUE(engine::Quaternion::Approximately(spinner->tilt, engine::Quaternion::Euler(0, 0, 45)));
  // The JSON gives three channels, and alpha is filled in as 1.
  EXPECT_EQ(spinner->tint, (engine::Color{1, 0.5f, 0, 1}));
  EXPECT_NEAR(spinner->curve.Evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_EQ(spinner->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(spinner->mode, Mode::Wobble);
  // The very object registered by the fixture, not a copy of it.
  EXPECT_EQ(spinner->spawn, smoke_);
  // References point into the new tree.
  Transform* hand = root->transform()->Find("Arm/Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(spinner->target.Get(), hand);
  // The path names an object, but the handle holds the Spinner found on it.
  EXPECT_EQ(spinner->peer.Get(), root->transform()->Find("Arm")->gameObject()->GetComponent<Spinner>());
  EXPECT_EQ(spinner->holder.Get(), root);
  // The construction step saw the defaults, the wake the template's values.
  EXPECT_EQ(spinner->speedAtConstruction, 1);
  EXPECT_EQ(spinner->speedAtAwake, 90);

  Spinner* arm = spinner->peer.Get();
  EXPECT_FALSE(arm->enabled());
  // A disabled component still receives its field values.
  EXPECT_EQ(arm->speed, 5);
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  auto* plain = hand->gameObject()->GetComponent<Plain>();
  EXPECT_EQ(plain->count, 70);       // read by the custom reader
  EXPECT_FALSE(plain->hasAwoken());  // its object is inactive
  EXPECT_EQ(engine::Instantiate(*smoke_)->name(), "Smoke(Clone)");
}

TEST_F(ObjectTemplates, TwoInstancesAreIndependentCopies) {
  auto shop = ObjectTemplate::FromJson(kShop);
  Transform* parent = GameObject::Create("Parent")->transform();
  GameObject* first = engine::Instantiate(*shop, parent);
  GameObject* second = engine::Instantiate(*shop, parent);
  ASSERT_NE(first, second);
  EXPECT_EQ(parent->childCount(), 2u);
  auto* a = first->GetComponent<Spinner>();
  auto* b = second->GetComponent<Spinner>();
  a->speed = 1;
  // Changing the list of one instance must reach neither the other instance nor the template both
  // were made from.
  a->steps.push_back(4);
  first->transform()->Find("Arm")->SetLocalPosition({9, 9, 9});
  EXPECT_EQ(b->speed, 90);
  EXPECT_EQ(b->steps.size(), 3u);
  EXPECT_EQ(second->transform()->Find("Arm")->localPosition(), (Vector3{0, 1, 0}));
  // References are resolved anew for each instance. One resolved once and kept in the template
  // would point both copies at the first tree.
  EXPECT_EQ(b->target.Get(), second->transform()->Find("Arm/Hand"));
  EXPECT_TRUE(b->target->IsChildOf(second->transform()));
  engine::DestroyImmediate(first);
  EXPECT_FALSE(a->peer);
  EXPECT_TRUE(b->peer);
}

TEST_F(ObjectTemplates, AnUnknownComponentTypeIsAnErrorNamingItAndMakesNothing) {
  // Parsing accepts the unknown type; it is found at instantiation. It sits on a child, after a
  // valid component, so building step by step without checking or undoing would already have left
  // objects behind.
  auto bad = ObjectTemplate::FromJson(
      R"({"name": "Bad", "children": [{"name": "Deep", "components": [{"type": "Plain"}, {"type": "Rocket"}]}]})");
  std::size_t before = engine_->objectCount();
  try {
    engine::Instantiate(*bad);
    ADD_FAILURE() << "an unknown component type was accepted";
  } catch (const TemplateError& e) {
    // The whole text is compared: the template's name, the type and the object that asked for it.
    EXPECT_STREQ(e.what(), "template \"Bad\": unknown component type \"Rocket\" on object \"Deep\"");
  }
  EXPECT_EQ(engine_->objectCount(), before);
  // A registered type that no template can make (Transform is every object's own).
  auto transform = ObjectTemplate::FromJson(R"({"components": [{"type": "Transform"}]})");
  // Being registered is not enough for a type to be used in a template.
  EXPECT_THROW(engine::Instantiate(*transform), TemplateError);
}

TEST_F(ObjectTemplates, AFieldThatDoesNotFitIsAnErrorAndNothingOfTheCopyRemains) {
  struct Case {
    // The fields object is spliced into a template whose root has a Spinner and whose child "Arm"
    // has no components. In the last case the same path therefore suits "target", which wants a
    // Transform, but not "peer", which wants a Spinner.
    const char* fields;
    const char* message;
  } cases[] = {
      {R"({"speed": "fast"})", "field \"speed\": expected a number, got \"fast\""},
      {R"({"axis": [1, 2]})", "field \"axis\": expected [x, y, z]"},
      {R"({"steps": [1, 2.5]})", "field \"steps\": expected a whole number"},
      {R"({"target": {"$ref": "Arm"}, "peer": {"$ref": "Arm"}})",
       "field \"peer\": expected a reference to an object"},
  };
  for (const auto& c : cases) {
    std::string text =
        std::string(
            R"({"name": "T", "children": [{"name": "Arm"}], "components": [{"type": "Spinner", "fields": )") +
        c.fields + "}]}";
    auto t = ObjectTemplate::FromJson(text);
    // Taken after parsing, so the count compares only what instantiation adds and must take away
    // again.
    std::size_t before = engine_->objectCount();
    try {
      engine::Instantiate(*t);
      ADD_FAILURE() << c.fields << " was accepted";
    } catch (const TemplateError& e) {
      // The place and the cause are checked separately; the place is the same for every case.
      EXPECT_NE(std::string(e.what()).find("template \"T\", the root object, component \"Spinner\", "),
                std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine_->objectCount(), before) << c.fields;
  }
}

TEST_F(ObjectTemplates, UnknownFieldsAndTemplatesAreReportedAndSkipped) {
  auto t = ObjectTemplate::FromJson(
      R"({"components": [{"type": "Spinner", "fields": {"sped": 3, "spawn": {"$template": "Assets/None.prefab"}}}]})");
  // Set up before instantiating so that it catches the warnings of both calls.
  engine::ConsoleCapture console(false);
  GameObject* one = engine::Instantiate(*t);
  // The second copy is there only to show that the unknown field is not reported again.
  engine::Instantiate(*t);
  // The misspelt "sped" leaves the speed at its default, and the object is still made.
  EXPECT_EQ(one->GetComponent<Spinner>()->speed, 1);
  EXPECT_EQ(one->GetComponent<Spinner>()->spawn, nullptr);
  auto warnings = console.Messages(engine::LogType::Warning);
  EXPECT_EQ(
      std::count_if(warnings.begin(), warnings.end(),
                    [](const std::string& w) { return w.find("no field \"sped\"") != std::string::npos; }),
      1);  // once per template
  EXPECT_TRUE(
      console.Contains(engine::LogType::Warning, "no template is registered under \"Assets/None.prefab\""));
}

TEST_F(ObjectTemplates, TheJsonFormIsCheckedWithTheFaultNamed) {
  struct Case {
    // Each text has one fault that FromJson itself must find, without making an object. The name
    // "a/b" is refused as "/" separates the steps of a reference path. For "$ref" only the
    // existence of the named object is checked here; whether it has the wanted component shows at
    // instantiation.
    const char* text;
    const char* message;
  } cases[] = {
      {"{", "not JSON"},
      {R"({"format": 2})", "\"format\" is not 1"},
      {R"({"layer": 40})", "\"layer\" is not a whole number within 0..31"},
      {R"({"children": [{"name": "A", "colour": 1}]})", "object \"A\": unknown key \"colour\""},
      {R"({"name": "a/b"})", "the name \"a/b\" holds \"/\""},
      {R"({"position": [0, "1", 0]})", "\"position\" holds something other than numbers"},
      {R"({"rotation": [0, 0, 0, 0]})", "\"rotation\" is a zero quaternion"},
      {R"({"components": [{"fields": {}}]})", "a component has no \"type\""},
      {R"({"components": [{"type": "Plain", "field": {}}]})", "a component has the unknown key \"field\""},
      {R"({"children": [{"name": "A"}], "components": [{"type": "Spinner", "fields": {"target": {"$ref": "B"}}}]})",
       "the reference \"B\" names no object of the template"},
  };
  for (const auto& c : cases) {
    try {
      ObjectTemplate::FromJson(c.text, "t.prefab");
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const TemplateError& e) {
      // Searching backwards from position 0 can match only at the very start, so this tests that
      // the message begins with the source name.
      EXPECT_EQ(std::string(e.what()).rfind("t.prefab: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ObjectTemplates, ALiveObjectWrittenAsATemplateComesBackTheSame) {
  GameObject* original = engine::Instantiate(*ObjectTemplate::FromJson(kShop));
  // Instantiation named it "Shop(Clone)"; the original name is restored before writing.
  original->SetName("Shop");
  // 0.1 has no exact float form, and widened to double it would print as 0.10000000149..., so it
  // tests how numbers are written.
  original->transform()->Find("Arm")->gameObject()->GetComponent<Spinner>()->speed = 0.1f;
  auto written = ObjectTemplate::FromObject(*original, registry_);
  // Floats as the shortest decimals that read back the same.
  EXPECT_NE(written->ToJson().find("\"speed\":0.1,"), std::string::npos) << written->ToJson();
  // Goes through the indented text and is then compared in compact form, so layout must not affect
  // the content.
  auto reread = ObjectTemplate::FromJson(written->ToJson(2));
  EXPECT_EQ(reread->ToJson(), written->ToJson());
  GameObject* copy = engine::Instantiate(*reread);
  auto* spinner = copy->GetComponent<Spinner>();
  EXPECT_EQ(spinner->speed, 90);
  EXPECT_EQ(spinner->steps, (std::vector<int>{1, 2, 3}));
  // The handle was written as a path and found again in the copy's own tree, not in the
  // original's.
  EXPECT_EQ(spinner->target.Get(), copy->transform()->Find("Arm/Hand"));
  EXPECT_EQ(spinner->spawn, smoke_);  // written by its asset path
  // 70 was written as 7 and read back as 70; without the division it would come back as 700.
  EXPECT_EQ(copy->transform()->Find("Arm/Hand")->gameObject()->GetComponent<Plain>()->count, 70);
  EXPECT_TRUE(Vector3::Approximately(copy->transform()->forward(), Vector3::right()));
  EXPECT_EQ(copy->layer(), 5);
}

TEST_F(ObjectTemplates, TheLibraryFindsTemplatesByAssetPath) {
  auto& library = engine_->templates();
  EXPECT_EQ(library.Find("Assets/Smoke.prefab"), smoke_);
  // The fixture gave no path when parsing, so this one comes from registering.
  EXPECT_EQ(smoke_->assetPath(), "Assets/Smoke.prefab");
  EXPECT_EQ(library.Find("Assets/Other.prefab"), nullptr);
  // The result tells whether something was removed, so a second removal is harmless and returns
  // false.
  EXPECT_TRUE(library.Remove("Assets/Smoke.prefab"));
  EXPECT_FALSE(library.Remove("Assets/Smoke.prefab"));
  // A null template is refused when registering, so it cannot turn up later as the result of a
  // lookup.
  EXPECT_THROW(library.Register("x", nullptr), std::invalid_argument);
}

}  // namespace
