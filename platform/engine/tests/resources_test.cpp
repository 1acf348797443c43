#include "engine/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

struct BuildSettings {
  std::string environment;
  int buildNumber = 0;
};

void from_json(const nlohmann::json& j, BuildSettings& s) {
  s.environment = j.value("_environmentName", "Test");
  s.buildNumber = j.value("_buildNumber", 0);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = folder_.path();
    fs::create_directories(content_ / "Resources" / "Config");
    Write("Resources/active_config.yaml", "ZuFrameworkSetting:\n  luaDir: Lua\n");
    Write("Resources/Config/list", "exact");
    Write("Resources/Config/list.txt", "with extension");
    Write("Resources/Config/data.bytes", std::string("\x00\x01\xff", 3));
    Write("Resources/GameSettings.json", R"({"_environmentName":"Release","_buildNumber":87})");
    Write("Resources/Broken.json", "{not json");
    Write("Resources/WrongShape.json", R"({"_buildNumber":"eighty-seven"})");
    Write("secret.txt", "outside");
    engine::Application::ResetForTests();
    engine::EngineOptions options;
    options.contentPath = content_;
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    engine_.reset();
    engine::Application::ResetForTests();
  }
  void Write(const std::string& rel, const std::string& bytes) { fixtures::WriteFile(content_ / rel, bytes); }
  fixtures::TempFolder folder_;
  fs::path content_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ResourcesTest, FindsTextByNameWithoutExtension) {
  EXPECT_EQ(Resources::LoadText("active_config"), "ZuFrameworkSetting:\n  luaDir: Lua\n");
  EXPECT_EQ(Resources::LoadText("Config/list"), "exact");  // an exact file name wins
  EXPECT_EQ(Resources::LoadText("Missing"), std::nullopt);
}

TEST_F(ResourcesTest, LoadsBytesUnchanged) {
  auto bytes = Resources::LoadBytes("Config/data");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0x00, 0x01, 0xff}));
}

TEST_F(ResourcesTest, ReadsTypedSettingsAsset) {
  auto settings = Resources::LoadSettings<BuildSettings>("GameSettings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->environment, "Release");
  EXPECT_EQ(settings->buildNumber, 87);
  EXPECT_EQ(Resources::LoadSettings<BuildSettings>("NoSuchAsset"), nullptr);
  EXPECT_THROW(Resources::LoadSettings<BuildSettings>("Broken"), std::runtime_error);
  EXPECT_THROW(Resources::LoadSettings<BuildSettings>("WrongShape"), std::runtime_error);
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheFolder) {
  for (const char* name : {"../secret", "Config/../../secret", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Resources::LoadText(name), std::invalid_argument);
  }
}

TEST_F(ResourcesTest, FolderCanBeSetByTheApplication) {
  engine::Application::SetResourcesPath(content_ / "Resources" / "Config");
  EXPECT_EQ(Resources::LoadText("list"), "exact");
  EXPECT_EQ(Resources::LoadText("active_config"), std::nullopt);
}

}  // namespace
