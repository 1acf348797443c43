#include "assetpkg/asset_handle.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "assetpkg/content_hash.h"
#include "assetpkg/object_template_kind.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"
#include "package_writer.h"

// A kind of the tests' own, added the way another library adds one.
struct Note {
  std::string text;
};

template <>
struct assetpkg::AssetKind<Note> {
  static constexpr std::string_view kName = "Note";
  static constexpr std::string_view kEndings[] = {".note"};
  static std::shared_ptr<Note> Read(const std::string&, std::string_view bytes) {
    if (bytes.empty()) throw std::invalid_argument("an empty note");
    return std::make_shared<Note>(Note{std::string(bytes)});
  }
};

namespace assetpkg {
namespace {

namespace fs = std::filesystem;

class AssetHandleTest : public testing::Test {
 protected:
  void SetUp() override {
    AssetPackage::ResetForTests();
    AssetPackage::SetFolders(builtIn_.path(), download_.path());
    const Files files = {
        {"UI/Coin.prefab", R"({"name": "Coin", "children": [{"name": "Shine"}]})"},
        {"UI/Broken.prefab", R"({"name": "Broken", "layer": 99})"},
        {"UI/Coin.note", "a coin"},
        {"UI/Empty.note", ""},
        {"UI/readme.txt", R"({"name": "NotATemplate"})"},
    };
    WritePackage(builtIn_.path(), {{"assets", files}});
    ASSERT_TRUE(AssetPackage::InitializeVersions()->succeeded());
  }
  void TearDown() override { AssetPackage::ResetForTests(); }

  bool Wait(const std::shared_ptr<AssetHandleBase>& handle) {
    return engine_.TickUntil([&] { return handle->isDone(); }, 5);
  }

  fixtures::TempFolder persistent_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persistent_.path())};
  fixtures::TempFolder builtIn_;
  fixtures::TempFolder download_;
};

TEST_F(AssetHandleTest, CompletionGetsTheObjectOrNoneForAWrongKindMissingFileOrBadBytes) {
  struct Case {
    std::string path;
    bool loads;
    std::string errorPart;
  };
  const Case cases[] = {
      {"UI/Coin.prefab", true, ""},
      {"UI/readme.txt", false, "not of the kind ObjectTemplate"},
      {"UI/Coin.note", false, "not of the kind ObjectTemplate"},
      {"UI/Gone.prefab", false, "no asset UI/Gone.prefab"},
      {"UI/Broken.prefab", false, "not a valid ObjectTemplate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int calls = 0;
    std::shared_ptr<engine::ObjectTemplate> seen;
    auto handle = LoadAssetAsync<engine::ObjectTemplate>(c.path, [&](AssetHandle<engine::ObjectTemplate>& h) {
      ++calls;
      seen = h.asset();
      EXPECT_TRUE(h.isDone());
    });
    EXPECT_EQ(calls, 0);  // never inside the call
    ASSERT_TRUE(Wait(handle));
    engine_.Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handle->succeeded(), c.loads);
    EXPECT_EQ(seen != nullptr, c.loads);
    EXPECT_EQ(handle->kind(), "ObjectTemplate");
    if (c.loads) {
      EXPECT_EQ(seen->name(), "Coin");
      ASSERT_NE(seen->Find("Shine"), nullptr);
      EXPECT_EQ(HeldCount(c.path, "ObjectTemplate"), 1);
    } else {
      EXPECT_NE(handle->error().find(c.errorPart), std::string::npos) << handle->error();
      EXPECT_EQ(HeldCount(c.path, "ObjectTemplate"), 0);
    }
    Release(handle);
  }
  EXPECT_TRUE(HeldAssets().empty());
}

TEST_F(AssetHandleTest, AnotherLibrarysKindLoadsThroughItsOwnReader) {
  auto note = LoadAssetAsync<Note>("UI/Coin.note");
  auto empty = LoadAssetAsync<Note>("UI/Empty.note");
  ASSERT_TRUE(Wait(note));
  ASSERT_TRUE(Wait(empty));
  ASSERT_NE(note->asset(), nullptr);
  EXPECT_EQ(note->asset()->text, "a coin");
  EXPECT_EQ(empty->asset(), nullptr);
  EXPECT_NE(empty->error().find("an empty note"), std::string::npos) << empty->error();
  EXPECT_EQ(HeldAssets(), std::vector<std::string>{"Note:UI/Coin.note"});
}

TEST_F(AssetHandleTest, HandlesOnOnePathShareTheObjectUntilTheLastIsReleased) {
  auto first = LoadAssetAsync<engine::ObjectTemplate>("UI/Coin.prefab");
  auto second = LoadAssetAsync<engine::ObjectTemplate>("UI/Coin.prefab");
  ASSERT_TRUE(Wait(first));
  ASSERT_TRUE(Wait(second));
  EXPECT_EQ(first->asset(), second->asset());
  EXPECT_EQ(HeldCount("UI/Coin.prefab", "ObjectTemplate"), 2);

  Release(first);
  Release(first);  // a second release of one handle changes nothing
  EXPECT_TRUE(first->released());
  EXPECT_EQ(first->asset(), nullptr);
  EXPECT_EQ(HeldCount("UI/Coin.prefab", "ObjectTemplate"), 1);
  ASSERT_NE(second->asset(), nullptr);

  Release(second);
  EXPECT_EQ(HeldCount("UI/Coin.prefab", "ObjectTemplate"), 0);
  Release(std::shared_ptr<AssetHandleBase>());  // null is ignored
}

TEST_F(AssetHandleTest, ReleasedBeforeTheEndStillCompletesOnceWithNone) {
  int calls = 0;
  auto handle =
      LoadAssetAsync<engine::ObjectTemplate>("UI/Coin.prefab", [&](AssetHandle<engine::ObjectTemplate>& h) {
        ++calls;
        EXPECT_EQ(h.asset(), nullptr);
      });
  Release(handle);
  ASSERT_TRUE(Wait(handle));
  engine_.Tick();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handle->succeeded());
  EXPECT_TRUE(HeldAssets().empty());
}

}  // namespace
}  // namespace assetpkg
