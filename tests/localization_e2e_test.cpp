// End to end: zu-content packs fonts, font tables and an object template into
// the asset package; a client boots on it through the launch, and its scripts
// (real LuaJIT) load the font table, apply fonts by name and fill localized
// texts; a scene without the Lua host only applies the font.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assetpkg/asset_handle.h"
#include "assetpkg/asset_package.h"
#include "client_app.h"
#include "core/coroutine_proxy.h"
#include "core/game_settings.h"
#include "core/thread_loom.h"
#include "di/container.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/process.h"
#include "engine/screen.h"
#include "engine/ui/text.h"
#include "fixtures/client_boot_fixture.h"
#include "fixtures/client_source.h"
#include "fixtures/temp_folder.h"
#include "kits/admediation/ad_mediation_driver.h"
#include "kits/store/store_driver.h"
#include "launch/zu_launch_manager.h"
#include "script/asset_bundle_setting.h"
#include "script/lua_manager.h"
#include "tween/tween.h"
#include "ui/ex_text.h"
#include "ui/font_manager.h"
#include "ui/localization_fonts.h"
#include "ui/safe_area_adaptiver.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework;
using fixtures::WriteFile;

// E2E is created with "or", so a second pass over this script in the same Lua state keeps the run
// counter; that is how a restart shows up as "main 2". Its weak table has weak values: an entry
// vanishes at a collection once nothing else holds the closure. Each LoadTable call makes a new
// closure over its tag, so every load can be followed on its own.
constexpr const char* kMainScript = R"(
local function trace(text) ZuFramework.ZuLoggerInterface.Log(2, "[trace] " .. text) end
E2E = E2E or { runs = 0, weak = setmetatable({}, { __mode = "v" }) }
function DestroyGame() end
function main()
  E2E.runs = E2E.runs + 1
  trace("main " .. E2E.runs)
end
-- The callback is kept only weakly here, so a collection shows whether the
-- host still holds it.
function LoadTable(path, tag)
  local done = function() trace("loaded " .. tag) end
  E2E.weak[tag] = done
  ZuFramework.FontManager.Instance:LoadFonts(path, done)
end
function Held(tag)
  collectgarbage()
  collectgarbage()
  trace(tag .. " held " .. tostring(E2E.weak[tag] ~= nil))
end
function ApplyFont(objectName, fontName)
  local label = Engine.GameObject.Find(objectName):GetComponent("Engine.UI.Text")
  ZuFramework.FontManager.Instance:SetFont(label, fontName)
  trace("font " .. (label.font and label.font.name or "none"))
end
function OnLocalizeText(text, key)
  local kind = getmetatable(text) == ZuFramework.ExText and ("ExText " .. text.outlineStrength) or "Text"
  trace("localize [" .. key .. "] " .. kind .. " " .. (text.font and text.font.name or "none"))
end
)";

const std::string kSettings = fixtures::ClientSettings();

// A label whose template carries a LocalizeText; `exText` makes its text an ExText.
std::shared_ptr<engine::ObjectTemplate> LabelTemplate(bool exText) {
  // The key keeps spaces and a tab around "shop.title" on purpose. Inside the raw string the \t is
  // still two characters, and the JSON parser turns it into the tab that has to be trimmed.
  const std::string textType = exText ? "ExText" : "Text";
  return engine::ObjectTemplate::FromJson(
      R"({"name": "Localized", "components": [{"type": ")" + textType +
      R"("}, {"type": "LocalizeText", "fields": {"_key": "  shop.title \t", "_fontName": "Title"}}]})");
}

// The package is built once for the suite and shared read-only through s_root, while each test
// boots its own client on the base fixture's data folder. Lua traces are the main evidence, so a
// test usually calls a script function and then compares the last trace.
class LocalizationEndToEnd : public ZuFramework::testing::ClientBootFixture {
 protected:
  static void SetUpTestSuite() {
    s_root = std::make_unique<fixtures::TempFolder>();
    const fs::path source = s_root->path() / "source";
    fixtures::WriteClientSource(source, kMainScript, kSettings,
                                {.buildNumber = 3, .appId = "e2e", .appSecret = "e2e-placeholder"});
    // Each font's file stem is the name the traces print, for example "font TitleA".
    WriteFile(source / "assets/Fonts/Main.fontsettings", R"({"format": 1, "narrowAdvance": 0.5})");
    WriteFile(source / "assets/Fonts/TitleA.fontsettings", R"({"narrowAdvance": 0.6})");
    WriteFile(source / "assets/Fonts/TitleB.fontsettings", R"({"narrowAdvance": 0.7})");
    WriteFile(source / "assets/Fonts/Other.fontsettings", R"({"narrowAdvance": 0.4})");
    // "Title" twice: the first one counts.
    WriteFile(source / "assets/Fonts/Main.fonttable",
              R"({"format": 1, "fontNames": ["Default", "Title", "Title"],
                  "fonts": ["Fonts/Main.fontsettings", "Fonts/TitleA.fontsettings", "Fonts/TitleB.fontsettings"]})");
    // It reuses the name "Title" for a different font, so applying "Title" tells which table is
    // current: TitleA for Main, Other for this one.
    WriteFile(source / "assets/Fonts/Other.fonttable",
              R"({"fontNames": ["Title"], "fonts": ["Fonts/Other.fontsettings"]})");
    // Gone.fontsettings is never written. The build still has to exit with 0, so the missing font
    // first shows when the client loads the table.
    WriteFile(source / "assets/Fonts/Broken.fonttable",
              R"({"fontNames": ["Title"], "fonts": ["Fonts/Gone.fontsettings"]})");
    // An asset that exists in the package but is no font table, for the wrong-kind case.
    WriteFile(source / "assets/UI/Coin.prefab", R"({"name": "Coin"})");
    engine::ProcessResult built = engine::RunProcess(
        ZU_CONTENT_TOOL, {"build", source.string(), (s_root->path() / "content").string()}, {{}, 60.0});
    ASSERT_TRUE(built.started) << built.error;
    ASSERT_EQ(built.exitCode, 0);
  }
  static void TearDownTestSuite() { s_root.reset(); }

  // The manager is reached through a static Instance(), which outlives a single test, so it is
  // reset after the base class has taken the client down.
  void TearDown() override {
    ClientBootFixture::TearDown();
    FontManager::ResetForTests();
  }

  void Boot(std::function<void()> scene) {
    BootScene(data_.path(), s_root->path() / "content", "Test", std::move(scene));
  }
  // The client through the launch, with two labels for the fonts.
  void BootClient() {
    // The labels start without a font. Two are needed because a label keeps its font when a later
    // call changes nothing, so "none" only proves something on a label not yet used.
    Boot([] {
      engine::GameObject::Create("Launch")->AddComponent<ZuLaunchManager>();
      for (const char* name : {"Label", "Label2"}) engine::GameObject::Create(name)->AddComponent<ui::Text>();
    });
    // An ASSERT in a helper leaves only the helper; the calling test goes on with its next line.
    ASSERT_TRUE(RunUntilTrace("main 1"));
  }

  // Gives an empty string when nothing was traced, so a comparison fails instead of back() being
  // called on an empty list.
  std::string LastTrace() const { return Trace().empty() ? "" : Trace().back(); }
  // Loads a table from the scripts and runs until its callback ran.
  void LoadFromScripts(const std::string& path, const std::string& tag) {
    // Both strings are pasted into single-quoted Lua literals, so they must hold no quote or
    // backslash. Use a new tag for each load in a test, since the counts and the weak table go by
    // tag.
    CallLua("LoadTable('" + path + "', '" + tag + "')");
    ASSERT_TRUE(RunUntilTrace("loaded " + tag));
  }

  static inline std::unique_ptr<fixtures::TempFolder> s_root;
};

TEST_F(LocalizationEndToEnd, LoadFontsCallsItsCallbackOnceThenReleasesItAndSetFontTakesTheFirstEqualName) {
  BootClient();
  // Both calls share one chunk, so no frame runs between them. The closure survives two
  // collections only because the host holds it.
  CallLua("LoadTable('Fonts/Main.fonttable', 'main'); Held('main')");
  EXPECT_EQ(LastTrace(), "main held true");  // held while the load runs
  ASSERT_TRUE(RunUntilTrace("loaded main"));
  // Extra frames give a second, unwanted callback the chance to show up in the count.
  engine_->RunFrames(3, 1.0 / 60);
  EXPECT_EQ(Count("loaded main"), 1);
  CallLua("Held('main')");
  EXPECT_EQ(LastTrace(), "main held false");

  ASSERT_NE(FontManager::Instance()->fonts(), nullptr);
  // One handle on the table stays held after the load, since the fonts are in use; only the
  // callback is let go.
  EXPECT_EQ(assetpkg::HeldCount("Fonts/Main.fonttable", "LocalizationFonts"), 1);
  // "Title" stands at positions 1 and 2 of Main.fonttable; the first match gives TitleA, not
  // TitleB.
  CallLua("ApplyFont('Label', 'Title')");
  EXPECT_EQ(LastTrace(), "font TitleA");
  CallLua("ApplyFont('Label', 'NoSuchFont')");  // keeps its font
  EXPECT_EQ(LastTrace(), "font TitleA");
  CallLua("ApplyFont('Label2', '')");
  EXPECT_EQ(LastTrace(), "font none");
}

TEST_F(LocalizationEndToEnd, ATableOfTheWrongKindMissingOrWithAMissingFontGivesNoneAndStillCallsBack) {
  BootClient();
  // In order: an asset of another kind, a path not in the package, and a table whose only font is
  // missing. The stems Coin, Gone and Broken become the tags.
  for (const char* path : {"UI/Coin.prefab", "Fonts/Gone.fonttable", "Fonts/Broken.fonttable"}) {
    SCOPED_TRACE(path);
    const std::string tag = fs::path(path).stem().string();
    LoadFromScripts(path, tag);
    engine_->RunFrames(2, 1.0 / 60);
    EXPECT_EQ(Count("loaded " + tag), 1);
    EXPECT_EQ(FontManager::Instance()->fonts(), nullptr);
    CallLua("ApplyFont('Label', 'Title')");
    EXPECT_EQ(LastTrace(), "font none");
  }
  // Checked after all three loads, so a handle left behind by any of them fails here.
  EXPECT_TRUE(assetpkg::HeldAssets().empty());
}

TEST_F(LocalizationEndToEnd, RestartGameReleasesTheTableAndSetFontDoesNothingUntilTheNextLoad) {
  BootClient();
  LoadFromScripts("Fonts/Main.fonttable", "main");
  CallLua("ApplyFont('Label', 'Title')");
  ASSERT_EQ(LastTrace(), "font TitleA");

  CallLua("RestartGame()");
  ASSERT_TRUE(RunUntilTrace("main 2"));
  EXPECT_EQ(FontManager::Instance()->fonts(), nullptr);
  EXPECT_TRUE(assetpkg::HeldAssets().empty());
  // Label2 has had no font so far; Label could still show TitleA from before the restart and would
  // prove nothing.
  CallLua("ApplyFont('Label2', 'Title')");
  EXPECT_EQ(LastTrace(), "font none");

  LoadFromScripts("Fonts/Main.fonttable", "again");
  CallLua("ApplyFont('Label2', 'Title')");
  EXPECT_EQ(LastTrace(), "font TitleA");
}

TEST_F(LocalizationEndToEnd, ASecondLoadFontsReleasesTheHandleItReplaces) {
  BootClient();
  LoadFromScripts("Fonts/Main.fonttable", "first");
  LoadFromScripts("Fonts/Other.fonttable", "second");
  EXPECT_EQ(assetpkg::HeldCount("Fonts/Main.fonttable", "LocalizationFonts"), 0);
  EXPECT_EQ(assetpkg::HeldCount("Fonts/Other.fonttable", "LocalizationFonts"), 1);
  CallLua("ApplyFont('Label', 'Title')");
  EXPECT_EQ(LastTrace(), "font Other");

  // Replaced before it ended: both callbacks run once, the later table counts.
  CallLua("LoadTable('Fonts/Main.fonttable', 'early'); LoadTable('Fonts/Other.fonttable', 'late')");
  // Waits for the sum of both counts, so the callbacks may come in either order.
  ASSERT_TRUE(RunUntil([&] { return Count("loaded early") + Count("loaded late") == 2; }));
  // Compares the whole list, so a handle left over from the early load fails the test too.
  EXPECT_EQ(assetpkg::HeldAssets(), std::vector<std::string>{"LocalizationFonts:Fonts/Other.fonttable"});
  CallLua("ApplyFont('Label2', 'Title')");
  EXPECT_EQ(LastTrace(), "font Other");
}

TEST_F(LocalizationEndToEnd, LocalizeTextCallsTheScriptsWithItsTextAndTheTrimmedKeyAfterTheFont) {
  BootClient();
  // The table has to be loaded first: the labels look up "Title" while they are instantiated.
  LoadFromScripts("Fonts/Main.fonttable", "main");
  struct Case {
    bool exText;
    const char* trace;
  };
  const Case cases[] = {
      {true, "localize [shop.title] ExText 4 TitleA"},  // the ExText, whose effect members the script reaches
      {false, "localize [shop.title] Text TitleA"},
  };
  for (const auto& c : cases) {
    // No frame runs between this count and the check, so the script call must happen inside
    // Instantiate, and exactly once.
    const int before = static_cast<int>(Trace().size());
    engine::Instantiate(*LabelTemplate(c.exText));
    EXPECT_EQ(static_cast<int>(Trace().size()), before + 1);
    EXPECT_EQ(LastTrace(), c.trace);
  }
}

TEST_F(LocalizationEndToEnd, WithoutTheLuaHostLocalizeTextOnlySetsTheFont) {
  const fs::path package = s_root->path() / "content" / assetpkg::kPackageFolderName;
  // No ZuLaunchManager in this scene, so nothing starts the Lua host. The test therefore does the
  // package setup itself, folders first and then versions, before it loads a table.
  Boot([] { engine::GameObject::Create("Fonts")->AddComponent<FontManager>(); });
  assetpkg::AssetPackage::SetFolders(package, data_.path() / "download");
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  int calls = 0;
  // The callback writes to a local by reference, so the test must not end before it has run; the
  // wait below sees to that.
  FontManager::Instance()->LoadFonts("Fonts/Main.fonttable", [&] { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
  ASSERT_EQ(LuaManager::Instance(), nullptr);

  engine::GameObject* label = engine::Instantiate(*LabelTemplate(true));
  auto* text = label->GetComponent<ExText>();
  ASSERT_NE(text->font(), nullptr);
  EXPECT_EQ(text->font()->name(), "TitleA");
  EXPECT_EQ(calls, 1);
}

}  // namespace
