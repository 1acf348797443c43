#include "core/utility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "core/coroutine_proxy.h"
#include "core/zu_argument_error.h"
#include "engine/animator.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/read_whole_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "fixtures/temp_folder.h"
#include "tween/tween.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoroutineProxy::ResetForTests();
    tween::Tween::ResetForTests();
    engine_.emplace(engine::EngineOptions().WithPersistentDataPath(folder_.path()));
  }
  void TearDown() override {
    tween::Tween::ResetForTests();
    engine_.reset();
    engine::Screen::ResetForTests();
    CoroutineProxy::ResetForTests();
  }
  fs::path Write(const std::string& relative) {
    const fs::path p = folder_.path() / relative;
    fixtures::WriteFile(p, "x");
    return p;
  }

  fixtures::TempFolder folder_;
  std::optional<engine::Engine> engine_;
};

TEST(UtilityTimeTest, StampsAndPlatformFolders) {
  const ZuDateTime t = ZuTimeUtils::UnixEpoch + 1999ms;
  EXPECT_EQ(Utility::ConvertUTCDateTimeToSecond(t), 1);
  EXPECT_EQ(Utility::ConvertUTCDateTimeToMillisecond(t), 1999.0);
  EXPECT_EQ(Utility::ConvertUTCDateTimeToMillisecond(ZuTimeUtils::UnixEpoch + ZuTicks{5}), 0.0005);

  const std::pair<engine::RuntimePlatform, const char*> folders[] = {
      {engine::RuntimePlatform::WebGLPlayer, "WebGL"},
      {engine::RuntimePlatform::IPhonePlayer, "iOS"},
      {engine::RuntimePlatform::Android, "Android"},
      {engine::RuntimePlatform::LinuxEditor, "Android"},
  };
  for (const auto& [platform, folder] : folders) EXPECT_EQ(Utility::GetPlatformFolder(platform), folder);

  const std::string guid = Utility::GetGUID();
  EXPECT_EQ(guid.size(), 32u);
  EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(Utility::GetGUID(), guid);
}

TEST_F(UtilityTest, CanvasSizeKeepsTheDesignsShorterFit) {
  struct Case {
    int sw, sh;
    float w, h;
  };
  const Case cases[] = {
      {2400, 1080, 1800, 810},   // wider than the design: the height stays
      {1440, 1440, 1440, 1440},  // taller: the width stays
      {2880, 1620, 1440, 810},   // the same shape
  };
  for (const Case& c : cases) {
    engine::Screen::SetResolution(c.sw, c.sh);
    const ZuVector2 size = Utility::GetCanvasSize({1440, 810});
    EXPECT_FLOAT_EQ(size.x, c.w) << c.sw << "x" << c.sh;
    EXPECT_FLOAT_EQ(size.y, c.h) << c.sw << "x" << c.sh;
  }
  EXPECT_THROW(Utility::GetCanvasSize({1440}), std::out_of_range);
  EXPECT_THROW(Utility::GetReferenceSafeArea(), std::logic_error);
}

TEST_F(UtilityTest, DelayCallRunsAtOnceOrAfterGameTime) {
  int now = 0, later = 0;
  Utility::DelayCall([&] { ++now; }, 0);
  EXPECT_EQ(now, 1);
  Utility::DelayCall([&] { ++later; }, 0.5f);
  Utility::DelayCall(nullptr, 0);  // skipped
  engine_->RunFrames(29, 1.0 / 60);
  EXPECT_EQ(later, 0);
  engine_->RunFrames(1, 1.0 / 60);
  EXPECT_EQ(later, 1);
}

TEST_F(UtilityTest, FileCleanUpStaysInsideThePersistentFolder) {
  const fs::path a = Write("Config/a.txt"), b = Write("Config/b.txt"), c = Write("Config/sub/c.txt");
  const fs::path outside =
      folder_.path().parent_path() / (folder_.path().filename().string() + "-outside.txt");
  fixtures::WriteFile(outside, "keep");

  EXPECT_THROW(Utility::DeleteSavedFile("../" + outside.filename().string()), ZuArgumentError);
  EXPECT_THROW(Utility::DeleteUnusedFiles("Config/../..", {}), ZuArgumentError);
  EXPECT_THROW(Utility::DeleteExpiredFile(outside.parent_path().string(), 0), ZuArgumentError);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(a) && fs::exists(b) && fs::exists(c));

  Utility::DeleteUnusedFiles("Config", {"Config/a.txt", "b.txt"});  // a bare name protects nothing
  EXPECT_TRUE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(c));
  Utility::DeleteUnusedFiles("Missing", {});

  const fs::path old = Write("Cache/old.bin"), fresh = Write("Cache/fresh.bin");
  fs::last_write_time(old, fs::file_time_type::clock::now() - 2h);
  fs::last_write_time(fresh, fs::file_time_type::clock::now() + 1h);
  Utility::DeleteExpiredFile("Cache", 3600);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(fresh));

  Utility::DeleteSavedFile("Config/a.txt");
  EXPECT_FALSE(fs::exists(a));
  Utility::DeleteSavedFile((folder_.path() / "Config/none.txt").string());  // absolute inside: fine
  fs::remove(outside);
}

TEST_F(UtilityTest, ExecuteProcessSplitsWithoutAShell) {
  const std::pair<const char*, std::vector<std::string>> splits[] = {
      {"a  b", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"y z\"", {"xy z"}},
      {"\"\" $HOME *", {"", "$HOME", "*"}},
      {"  ", {}},
  };
  for (const auto& [text, args] : splits) EXPECT_EQ(Utility::SplitArguments(text), args) << text;

  engine::ConsoleCapture console(false);
  EXPECT_EQ(Utility::ExecuteProcess("printf", "\"  first  \\nsecond\\n\""), "first");
  EXPECT_EQ(Utility::ExecuteProcess("echo", "\"a b  c;$HOME\""), "a b  c;$HOME");
  EXPECT_EQ(Utility::ExecuteProcess("true", ""), "");
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "Execute success first -> \"printf\""));

  console.Clear();
  EXPECT_EQ(Utility::ExecuteProcess("/nonexistent/tool", "-x"), std::nullopt);
  EXPECT_EQ(console.Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "Execute failed -> \"/nonexistent/tool\" -x"));
}

TEST_F(UtilityTest, MeshColoursAndFades) {
  engine::GameObject* go = engine::GameObject::Create("Mesh");
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetMaterials({engine::Material::Create("tint", {"_TintColor"}), engine::Material::Create("plain"),
                          engine::Material::Create("both", {"_Color", "_TintColor"})});
  Utility::SetMeshRenderColor(go, engine::Color{1, 0, 0, 0.5f});
  EXPECT_EQ(renderer->materials()[0]->GetColor("_TintColor"), (engine::Color{1, 0, 0, 0.5f}));
  Utility::SetMeshRenderColor(go, std::vector<engine::Color>{{0, 1, 0, 0.25f}, {0, 0, 1, 0.75f}});
  EXPECT_EQ(Utility::GetMeshMaterialColors(go), (std::vector<float>{0.25f, 0.75f, 1}));
  EXPECT_THROW(Utility::SetMeshRenderColor(go, std::vector<engine::Color>(4)), std::out_of_range);
  EXPECT_THROW(Utility::MeshRendererFade(go, {0.5f}, 1, nullptr), std::out_of_range);
  EXPECT_TRUE(Utility::GetMeshMaterialColors(nullptr).empty());

  int completions = 0;
  Utility::MeshRendererFade(go, {}, 0.5f, [&] { ++completions; });
  engine_->RunFrames(40, 1.0 / 60);
  EXPECT_EQ(completions, 3);
  // Fades write "_TintColor" where there is one, reads ask "_Color" first.
  EXPECT_EQ(Utility::GetMeshMaterialColors(go), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(renderer->materials()[2]->GetColor("_TintColor").a, 0);
}

TEST_F(UtilityTest, SyncAnimatorStateCopiesAMatchingStateOnly) {
  auto controller = engine::AnimatorController::FromJson(nlohmann::json::parse(
      R"({"layers":[{"name":"Base","states":[{"name":"Idle","length":1},{"name":"Spin","length":2}]}]})"));
  auto* source = engine::GameObject::Create("A")->AddComponent<engine::Animator>();
  auto* target = engine::GameObject::Create("B")->AddComponent<engine::Animator>();
  source->SetController(controller);
  target->SetController(controller);
  source->Play("Spin", 0, 0.25f);
  EXPECT_TRUE(Utility::SyncAnimatorState(source, target, {"Idle"}, 0));
  EXPECT_TRUE(target->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FALSE(Utility::SyncAnimatorState(source, target, {"Idle", "Spin"}, 0));
  EXPECT_TRUE(target->GetCurrentAnimatorStateInfo(0).IsName("Spin"));
  EXPECT_FLOAT_EQ(target->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(UtilityTest, SaveTexture2DPicksJpegOnlyForExactlyDotJpg) {
  const ui::Texture2D texture(2, 2);
  struct Case {
    const char* path;
    const char* extension;
    bool jpeg;
  };
  const Case cases[] = {
      {"Shots/a.jpg", "", true},
      {"Shots/b.JPG", "", false},
      {"Shots/c.png", ".jpg", true},
      {"Shots/d.jpg", ".JPG", false},
  };
  for (const Case& c : cases) {
    Utility::SaveTexture2D(c.path, texture, c.extension);
    const auto bytes = engine::ReadWholeFile(folder_.path() / c.path);
    ASSERT_TRUE(bytes) << c.path;
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]) == 0xFF, c.jpeg) << c.path;
    EXPECT_EQ(bytes->substr(1, 3) == "PNG", !c.jpeg) << c.path;
  }
  EXPECT_THROW(Utility::SaveTexture2D("../escape.png", texture, ""), ZuArgumentError);
  EXPECT_FALSE(fs::exists(folder_.path().parent_path() / "escape.png"));
}

TEST_F(UtilityTest, UiHelpers) {
  const std::pair<const char*, const char*> keys[] = {
      {"icon-gold(Clone)", "icon_gold"}, {"icon-gem(Clone)", "icon_gem"}, {"plain", "plain"}};
  for (const auto& [name, key] : keys) EXPECT_EQ(Utility::AtlasSpriteKey(name), key);
  ui::SpriteAtlas atlas("icons");
  auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f});
  sprite->SetName("icon-gold");
  atlas.Add(sprite);
  const auto sprites = Utility::GetAtlasSprites(&atlas);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].first, "icon_gold");

  engine::GameObject* panel = engine::GameObject::Create("Panel");
  EXPECT_EQ(Utility::GetTextPreferredWidth(panel, "abc"), 0);
  EXPECT_FALSE(Utility::GetWorldCorners(panel));
  Utility::SetOverrideSorting(panel, true, 5);
  ASSERT_NE(panel->GetComponent<ui::Canvas>(), nullptr);
  EXPECT_TRUE(panel->GetComponent<ui::Canvas>()->overrideSorting());
  EXPECT_EQ(panel->GetComponent<ui::Canvas>()->sortingOrder(), 5);
  EXPECT_NE(panel->GetComponent<ui::GraphicRaycaster>(), nullptr);
  Utility::ResetOverrideSorting(panel);
  engine_->Tick();
  EXPECT_EQ(panel->GetComponent<ui::GraphicRaycaster>(), nullptr);
  EXPECT_EQ(panel->GetComponent<ui::Canvas>(), nullptr);

  auto* image = panel->AddComponent<ui::Image>();
  auto material = engine::Material::Create("Gray");
  Utility::SetMaterial(panel, material);
  EXPECT_EQ(image->material(), material);

  int rebuilt = 0;
  ui::LayoutRebuilder::SetRebuild([&](ui::RectTransform&) { ++rebuilt; });
  Utility::ForceRebuildLayoutImmediate(ui::RectTransform::GetOrAdd(panel));
  ui::LayoutRebuilder::SetRebuild(nullptr);
  EXPECT_EQ(rebuilt, 1);
}

}  // namespace
}  // namespace ZuFramework
