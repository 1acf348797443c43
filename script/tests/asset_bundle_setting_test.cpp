/*
 * Checks how the settings section AssetBundleSetting turns from document text into the object that
 * AssetBundleSetting::Instance hands out. Tests that need a container build their text in C++,
 * pass it to Start and then compare the fields of the instance with what was written. A key that
 * is left out must stay distinguishable from one that is set, so the text and list fields are
 * optionals and only the flag is a plain bool. The instance and ZuContext are process-wide, so the
 * fixture clears both after each test.
 */
#include "script/asset_bundle_setting.h"

#include <gtest/gtest.h>

#include "core/zu_context.h"
#include "fixtures/settings_fixture.h"
#include "script/register.h"

namespace ZuFramework {
namespace {

class AssetBundleSettingTest : public testing::SettingsTextFixture {
 protected:
  // The kept instance survives a reset of ZuContext, so it needs its own reset here; otherwise the
  // next test would read the values of this test's document. Both statics are cleared before the
  // container goes.
  void TearDown() override {
    AssetBundleSetting::ResetForTests();
    ZuContext::ResetForTests();
    container_.reset();
    SettingsTextFixture::TearDown();
  }
  // A container with the settings bindings and ZuContext, over the document.
  void Start(const std::string& document) {
    // The document and the registrations have to be in place before BuildContext. A test that
    // skips Start gets std::logic_error from Instance.
    SetDocument(document);
    Script::RegisterTypes(Registry());
    BuildContext();
  }
};

TEST_F(AssetBundleSettingTest, KeysLeftOutStayNoneOrFalse) {
  // The pieces are joined without separators, so each key needs its own newline and the two blanks
  // that put it inside the section.
  Start(std::string(testing::kFrameworkSection) +
        "AssetBundleSetting:\n"
        "  assetBundleFolder: AssetBundles\n"
        "  remoteBundlePrefix: remote_\n"
        "  packedRemoteBundle: [remote_a, remote_b]\n");
  auto s = AssetBundleSetting::Instance();
  ASSERT_NE(s, nullptr);
  // An optional equals a plain value only when it holds one, so these comparisons also fail if the
  // key was not read at all.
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

// Each value carries the name of its key, so a key stored in the wrong field shows up. For
// example, luaPath is written as "v_luaPath" and only the field luaPath may hold that text.
TEST_F(AssetBundleSettingTest, EveryKeyOfTheSectionFillsItsField) {
  using S = AssetBundleSetting;
  struct TextKey {
    const char* key;
    S::Text S::*field;
  };
  const TextKey texts[] = {
      {"assetBundleFolder", &S::assetBundleFolder},
      {"assetBundleUploadFolder", &S::assetBundleUploadFolder},
      {"assetBundleFiles", &S::assetBundleFiles},
      {"assetBundleRemoteFiles", &S::assetBundleRemoteFiles},
      {"assetBundleBuildInfo", &S::assetBundleBuildInfo},
      {"assetBundleCompareInfo", &S::assetBundleCompareInfo},
      {"bundleManifestName", &S::bundleManifestName},
      {"luaBundleManifestName", &S::luaBundleManifestName},
      {"remoteBundleManifestName", &S::remoteBundleManifestName},
      {"luaFileExtension", &S::luaFileExtension},
      {"remoteBundlePrefix", &S::remoteBundlePrefix},
      {"variantsBundlePrefix", &S::variantsBundlePrefix},
      {"luaBundlePrefix", &S::luaBundlePrefix},
      {"luaBindingBundleName", &S::luaBindingBundleName},
      {"luaTempFolder", &S::luaTempFolder},
      {"buildInfoFolder", &S::buildInfoFolder},
      {"luaPath", &S::luaPath},
      {"frameworkLuaPath", &S::frameworkLuaPath},
      {"luaEditorDebugFile", &S::luaEditorDebugFile},
      {"luaBindingPath", &S::luaBindingPath},
      {"gameAssetsPath", &S::gameAssetsPath},
      {"gameResourcesPath", &S::gameResourcesPath},
      {"localAssetsFolder", &S::localAssetsFolder},
      {"remoteAssetsFolder", &S::remoteAssetsFolder},
      {"atlasFolder", &S::atlasFolder},
      {"textureFolder", &S::textureFolder},
      {"effectFolder", &S::effectFolder},
      {"demoFolder", &S::demoFolder},
      {"developingFolder", &S::developingFolder},
      {"animationFolder", &S::animationFolder},
      {"materialFolder", &S::materialFolder},
      {"variantsFolder", &S::variantsFolder},
  };
  struct ListKey {
    const char* key;
    S::TextList S::*field;
  };
  const ListKey lists[] = {
      {"defaultVariantsInEditor", &S::defaultVariantsInEditor},
      {"packedRemoteBundlePrefix", &S::packedRemoteBundlePrefix},
      {"packedRemoteBundle", &S::packedRemoteBundle},
      {"localRemoteBundle", &S::localRemoteBundle},
      {"remoteDependencyWhiteList", &S::remoteDependencyWhiteList},
  };
  std::string section = "AssetBundleSetting:\n  useChunkBasedCompression: true\n";
  for (const auto& t : texts) section += std::string("  ") + t.key + ": v_" + t.key + "\n";
  // Two elements per list let the comparison notice a lost element or a changed order, e.g.
  // [a_localRemoteBundle, b_localRemoteBundle].
  for (const auto& l : lists) section += std::string("  ") + l.key + ": [a_" + l.key + ", b_" + l.key + "]\n";
  Start(std::string(testing::kFrameworkSection) + section);

  auto s = AssetBundleSetting::Instance();
  EXPECT_TRUE(s->useChunkBasedCompression);
  for (const auto& t : texts) {
    SCOPED_TRACE(t.key);
    EXPECT_EQ((*s).*(t.field), std::string("v_") + t.key);
  }
  for (const auto& l : lists) {
    SCOPED_TRACE(l.key);
    EXPECT_EQ((*s).*(l.field),
              (std::vector<std::string>{std::string("a_") + l.key, std::string("b_") + l.key}));
  }
}

TEST_F(AssetBundleSettingTest, AnEmptySectionLeavesEveryFieldNoneAndTheFlagFalse) {
  Start(std::string(testing::kFrameworkSection) + "AssetBundleSetting: {}\n");
  auto s = AssetBundleSetting::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->useChunkBasedCompression);
  // Walks the field descriptors of the class instead of a list kept here, so a field added to
  // ZuFields is checked without a change to this test.
  std::apply(
      [&](const auto&... fields) {
        auto none = [&](const auto& f) {
          // The expression yields a reference type, so decay_t is needed for the match with bool.
          // The flag must be left out at compile time because a bool has no has_value.
          if constexpr (!std::is_same_v<std::decay_t<decltype((*s).*(f.member))>, bool>) {
            EXPECT_FALSE(((*s).*(f.member)).has_value()) << f.name;
          }
        };
        (none(fields), ...);
      },
      AssetBundleSetting::ZuFields());
}

TEST_F(AssetBundleSettingTest, InstanceIsResolvedOnceAndKept) {
  Start(std::string(testing::kFrameworkSection) + "AssetBundleSetting:\n  useChunkBasedCompression: true\n");
  auto first = AssetBundleSetting::Instance();
  auto second = AssetBundleSetting::Instance();
  // Compares addresses, since two objects read from the same text would have equal fields.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_TRUE(first->useChunkBasedCompression);
  // Later reads do not go back to the container.
  ZuContext::ResetForTests();
  EXPECT_EQ(AssetBundleSetting::Instance().get(), first.get());
}

TEST_F(AssetBundleSettingTest, SimulationInTheEditorAlwaysReadsFalse) {
  EXPECT_FALSE(AssetBundleSetting::SimulateAssetBundleInEditor());
  // The setter is accepted but does not change what the getter returns. Neither call needs a
  // container, so Start is left out.
  AssetBundleSetting::SetSimulateAssetBundleInEditor(true);
  EXPECT_FALSE(AssetBundleSetting::SimulateAssetBundleInEditor());
}

TEST_F(AssetBundleSettingTest, PathPlaceholdersAreExpandedWithForwardSlashes) {
  // Set before Start so that the path is known whenever the placeholder is expanded.
  ZuSettings::SetApplicationDataPath("/proj/Assets");
  Start(std::string(testing::kFrameworkSection) +
        "AssetBundleSetting:\n"
        "  frameworkLuaPath: '$APP_DATA_PATH$\\Framework\\Lua'\n"
        "  luaPath: 'Game\\Lua'\n");
  auto s = AssetBundleSetting::Instance();
  // The single-quoted text holds plain backslashes: $APP_DATA_PATH$\Framework\Lua becomes
  // /proj/Assets plus /Framework/Lua.
  EXPECT_EQ(s->frameworkLuaPath, "/proj/Assets/Framework/Lua");
  EXPECT_FALSE(s->luaBindingPath.has_value());
  EXPECT_EQ(s->luaPath, "Game\\Lua");  // only the two path fields are processed
}

TEST_F(AssetBundleSettingTest, InstanceWithoutTheStartUpFails) {
  EXPECT_THROW(AssetBundleSetting::Instance(), std::logic_error);
}

}  // namespace
}  // namespace ZuFramework
