// Engine parts the scene components stand on: the serialisation callbacks
// around both Instantiate roads (which object hears which, and before
// Awake), text labels in templates, and cameras' render-pipeline data.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "di/type_registry.h"
#include "engine/camera.h"
#include "engine/camera_render_data.h"
#include "engine/component_type.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "engine/serialization_callback.h"
#include "engine/text_label.h"

namespace engine {
namespace {

std::vector<std::string> g_calls;

struct Listener : Component, ISerializationCallbackReceiver {
  std::string tag = "original";
  int stored = 0;
  void OnBeforeSerialize() override { g_calls.push_back(tag + " before " + std::to_string(stored)); }
  void OnAfterDeserialize() override {
    tag = "copy";
    g_calls.push_back("copy after " + std::to_string(stored));
  }
  void OnValidate() override { g_calls.push_back(tag + " validate " + std::to_string(stored)); }
  void Awake() override { g_calls.push_back(tag + " awake"); }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
};

// Only the validation hook, and one that throws.
struct Validated : Component {
  bool fail = false;
  int seen = -1;
  int stored = 0;
  void OnValidate() override {
    if (fail) throw std::runtime_error("bad settings");
    seen = stored;
  }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
};

class SceneSupport : public testing::Test {
 protected:
  SceneSupport() {
    RegisterTypes(registry_);
    registry_.Module("test")
        .Class<Listener>("Listener", "Test")
        .Base<Component>()
        .Attribute(ComponentType::Of<Listener>().Field("stored", &Listener::stored));
    registry_.Module("test")
        .Class<Validated>("Validated", "Test")
        .Base<Component>()
        .Attribute(ComponentType::Of<Validated>().Field("stored", &Validated::stored));
    engine_ = std::make_unique<Engine>(EngineOptions().WithVirtualClock(true).WithTypeRegistry(&registry_));
    g_calls.clear();
  }
  di::TypeRegistry registry_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(SceneSupport, SerialisationCallbacksFrameEachCopyBeforeItWakes) {
  auto* original = GameObject::Create("Source")->AddComponent<Listener>();
  original->stored = 4;
  g_calls.clear();
  Instantiate(original->gameObject());
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"original before 4", "copy after 4", "copy validate 4", "copy awake"}));

  g_calls.clear();
  auto t = ObjectTemplate::FromObject(*original->gameObject(), registry_);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"original before 4"}));
  g_calls.clear();
  Instantiate(*t);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"copy after 4", "copy validate 4", "copy awake"}));
}

TEST_F(SceneSupport, ValidationSeesTheCopysFieldsAndAThrowingOneIsLogged) {
  auto t = ObjectTemplate::FromJson(
      R"({"name": "V", "components": [{"type": "Validated", "fields": {"stored": 7}}]})", "v");
  GameObject* made = Instantiate(*t);
  EXPECT_EQ(made->GetComponent<Validated>()->seen, 7);  // the template's value, not the default

  auto* failing = GameObject::Create("Bad")->AddComponent<Validated>();
  failing->fail = true;
  ConsoleCapture capture(false);
  GameObject* copy = Instantiate(failing->gameObject());
  ASSERT_NE(copy, nullptr);  // the copy goes on
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(capture.Count(LogType::Exception), 1u);
  EXPECT_TRUE(capture.Contains(LogType::Exception, "bad settings"));
}

TEST_F(SceneSupport, TextLabelsAndRenderDataTravelWithTheirObjects) {
  auto t = ObjectTemplate::FromJson(R"({"name": "Cam", "components": [
      {"type": "Camera"}, {"type": "CameraRenderData", "fields": {"renderType": 1}},
      {"type": "TextLabel", "fields": {"text": "12"}}]})",
                                    "cam");
  GameObject* made = Instantiate(*t);
  EXPECT_EQ(made->GetComponent<TextLabel>()->text(), "12");
  auto* camera = made->GetComponent<Camera>();
  CameraRenderData* data = CameraRenderData::Of(*camera);
  EXPECT_EQ(data, made->GetComponent<CameraRenderData>());  // the one it has, not a new one
  EXPECT_EQ(data->renderType, CameraRenderType::Overlay);

  auto* plain = GameObject::Create("Plain")->AddComponent<Camera>();
  CameraRenderData* fresh = CameraRenderData::Of(*plain);
  EXPECT_EQ(fresh->renderType, CameraRenderType::Base);
  fresh->cameraStack.push_back(camera);
  Destroy(made);
  engine_->Tick();
  EXPECT_FALSE(fresh->cameraStack.front());  // a destroyed overlay reads as missing
}

}  // namespace
}  // namespace engine
