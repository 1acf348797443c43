/*
 * Feeds randomly damaged copies of a valid settings document to the reader and checks that a round
 * ends either in a successful read or in a standard exception. Mutate makes the edits, Build sets
 * up a new container for the changed text, and three sections are then read. The seed is fixed, so
 * a run can be repeated.
 */
#include <gtest/gtest.h>

#include <random>

#include "fixtures/settings_fixture.h"

namespace ZuFramework {
namespace {

const char* kDocument = R"(ZuFrameworkSetting:
  overrideMode: replace
  luaDir: $PROJECT_ROOT$\Lua
  plugins: [Wox, Other]
  viewLayers:
    - {Text: Scene, Value: Scene}
    - {Text: Top, Value: Top}
  protobufGeneratedPathsDict: {a: b, c: $APP_DATA_PATH$}
  openLuaSocket: true
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1440, 2560]
ZuPlayerSettingAndroid:
  packageId: com.example
  keystorePath: ~
Nested: {Inner: {Text: t, Count: 4}}
)";

struct Pair {
  std::optional<std::string> Text;
  int Count = 0;
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("Text", &Pair::Text), ZuFieldOf("Count", &Pair::Count));
  }
};

std::string Mutate(std::string text, std::mt19937& rng) {
  static const std::string alphabet = ":-[]{},~ \n\t#&*!|>'\"%@`?0123456789abcXYZ.";
  const int edits = 1 + static_cast<int>(rng() % 4);
  // The check for empty text keeps the modulo below from dividing by zero, since earlier edits may
  // have erased everything.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const std::size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0:
        text.erase(at, 1 + rng() % 3);
        break;
      case 1:
        text.insert(at, 1, alphabet[rng() % alphabet.size()]);
        break;
      case 2:
        std::swap(text[at], text[rng() % text.size()]);
        break;
      default:
        // The substring is a copy of at most 19 characters, cut at the end of the text, so
        // inserting it into its own source is well defined.
        text.insert(at, text.substr(rng() % text.size(), rng() % 20));
        break;
    }
  }
  return text;
}

class SettingsFuzzTest : public testing::SettingsTextFixture {};

TEST_F(SettingsFuzzTest, MutatedDocumentsGiveErrorsNeverACrash) {
  std::mt19937 rng(20261226);
  int read = 0, failed = 0;
  for (int round = 0; round < 1500; ++round) {
    SetDocument(Mutate(kDocument, rng));
    // Outside the try: installing must succeed even for a broken document, whose errors belong to
    // Settings() or Get.
    Build();
    try {
      auto settings = Settings();
      settings->Get<ZuFrameworkSetting>();
      settings->Get<ZuPlayerSettingAndroid>();
      settings->Get<Pair>("Nested.Inner");
      ++read;
    } catch (const std::exception&) {
      ++failed;
    }
  }
  EXPECT_EQ(read + failed, 1500);
  // Both outcomes must occur, or the edits would be too weak or too destructive to exercise both
  // paths.
  EXPECT_GT(failed, 0);
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace ZuFramework
