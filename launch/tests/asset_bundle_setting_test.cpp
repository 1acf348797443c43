#include "launch/asset_bundle_setting.h"

#include <gtest/gtest.h>

#include "core/zu_context.h"
#include "di/signal_bus.h"
#include "launch/register_types.h"
#include "settings_fixture.h"

namespace ZuFramework {
namespace {

class AssetBundleSettingTest : public testing::SettingsTextFixture {
 protected:
  void TearDown() override {
    AssetBundleSetting::ResetForTests();
    ZuContext::ResetForTests();
    container_.reset();
    SettingsTextFixture::TearDown();
  }
  // A container with the settings bindings and ZuContext, over the document.
  void Start(const std::string& document) {
    SetDocument(document);
    RegisterLaunchTypes(Registry());
    di::Container& container = Build();
    di::InstallSignalBus(container);
    const di::TypeInfo& context = *Registry().Find<ZuContext>();
    ZuRuntimeInstaller::BindComponent(container, context, *context.FindAttribute<ZuComponentAttribute>());
    container.Resolve<ZuContext>();
  }
};

TEST_F(AssetBundleSettingTest, KeysLeftOutStayNoneOrFalse) {
  Start(std::string(testing::kFrameworkSection) +
        "AssetBundleSetting:\n"
        "  assetBundleFolder: AssetBundles\n"
        "  remoteBundlePrefix: remote_\n"
        "  packedRemoteBundle: [remote_a, remote_b]\n");
  auto s = AssetBundleSetting::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->assetBundleFolder, "AssetBundles");
  EXPECT_EQ(s->remoteBundlePrefix, "remote_");
  EXPECT_EQ(s->packedRemoteBundle, (std::vector<std::string>{"remote_a", "remote_b"}));
  EXPECT_FALSE(s->useChunkBasedCompression);
  EXPECT_FALSE(s->assetBundleFiles.has_value());
  EXPECT_FALSE(s->bundleManifestName.has_value());
  EXPECT_FALSE(s->localRemoteBundle.has_value());
  EXPECT_FALSE(s->frameworkLuaPath.has_value());
  EXPECT_FALSE(s->luaBindingPath.has_value());  // none stays none after the post-deserialize step
}

TEST_F(AssetBundleSettingTest, InstanceIsResolvedOnceAndKept) {
  Start(std::string(testing::kFrameworkSection) + "AssetBundleSetting:\n  useChunkBasedCompression: true\n");
  auto first = AssetBundleSetting::Instance();
  auto second = AssetBundleSetting::Instance();
  EXPECT_EQ(first.get(), second.get());
  EXPECT_TRUE(first->useChunkBasedCompression);
  // Later reads do not go back to the container.
  ZuContext::ResetForTests();
  EXPECT_EQ(AssetBundleSetting::Instance().get(), first.get());
}

TEST_F(AssetBundleSettingTest, SimulationInTheEditorAlwaysReadsFalse) {
  EXPECT_FALSE(AssetBundleSetting::SimulateAssetBundleInEditor());
  AssetBundleSetting::SetSimulateAssetBundleInEditor(true);
  EXPECT_FALSE(AssetBundleSetting::SimulateAssetBundleInEditor());
}

TEST_F(AssetBundleSettingTest, PathPlaceholdersAreExpandedWithForwardSlashes) {
  ZuSettings::SetApplicationDataPath("/proj/Assets");
  Start(std::string(testing::kFrameworkSection) +
        "AssetBundleSetting:\n"
        "  frameworkLuaPath: '$APP_DATA_PATH$\\Framework\\Lua'\n"
        "  luaPath: 'Game\\Lua'\n");
  auto s = AssetBundleSetting::Instance();
  EXPECT_EQ(s->frameworkLuaPath, "/proj/Assets/Framework/Lua");
  EXPECT_FALSE(s->luaBindingPath.has_value());
  EXPECT_EQ(s->luaPath, "Game\\Lua");  // only the two path fields are processed
}

TEST_F(AssetBundleSettingTest, InstanceWithoutTheStartUpFails) {
  EXPECT_THROW(AssetBundleSetting::Instance(), std::logic_error);
}

}  // namespace
}  // namespace ZuFramework
