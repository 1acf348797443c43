// The help centre with the web-view and gallery kits driven by the test: the
// page address, opening and closing the sample content's container, the
// page's requests (the photo, the close) and the requests it refuses, and
// the Demo behaviour.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/zu_crypto_utils.h"
#include "engine/image_encoding.h"
#include "engine/screen.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/temp_folder.h"
#include "kits/gallery/gallery_driver.h"
#include "kits/webview/web_view_driver.h"
#include "services/help/demo.h"
#include "services/help/zu_help_component.h"
#include "services/help/zu_help_core.h"
#include "services/help/zu_help_support.h"
#include "services/tests/services_fixture.h"

namespace ZuHelp {
namespace {

using ZuFramework::testing::kHelpBasePre;
using ZuFramework::testing::kHelpBasePro;
using ZuFramework::testing::kHelpBaseTest;

// The page address ends with these two fixed parameters after the language, so the expected
// strings below append this last.
constexpr const char* kTail = "&sdk_version=1.3.0&close_webview=true";

// The help core is one shared instance, so the fixture resets it both before and after a test;
// otherwise an Init or an open page would leak into the next one. The constructor body can already
// write the photo because the members, the temporary folder among them, are built before it runs.
class ZuHelpTest : public ZuFramework::testing::ServicesFixture {
 protected:
  ZuHelpTest() {
    engine::Application::SetResourcesPath(std::filesystem::path(ZU_SAMPLE_GAME) / "resources");
    ZuHelpCore::ResetForTests();
    std::vector<std::uint8_t> rgba;
    // Four bytes go in per pixel: 5 by 3 gives 15 pixels and 60 bytes. Red counts from 0 to 14 and
    // the other channels stay fixed, with full alpha.
    for (int i = 0; i < kPhotoWidth * kPhotoHeight; ++i)
      rgba.insert(rgba.end(), {std::uint8_t(i), 80, 160, 255});
    fixtures::WriteFile(photo(), engine::EncodePng(kPhotoWidth, kPhotoHeight, rgba));
  }
  ~ZuHelpTest() override {
    ZuHelpCore::ResetForTests();
    // The Demo test sets its own resolution, which must not reach later tests.
    engine::Screen::ResetForTests();
  }

  std::filesystem::path photo() const { return photos_.path() / "picked.png"; }
  // Opens the page of player 10001 on the test site.
  kits::webview::LocalWebView& Open() {
    ZuHelpSupport::Init("game01", "android", "1", "en");
    ZuHelpSupport::ShowFAQ("10001");
    return *web.views().back();  // an earlier page's view lives until the frame's end
  }
  void Request(kits::webview::LocalWebView& view, const std::string& url) { web.Navigate(view, url); }
  // Counts containers among the root objects by their clone name. A closed container may still be
  // there until the frame ends, so callers tick the engine first.
  int Containers() {
    int count = 0;
    for (engine::GameObject* root : engine_.RootObjects())
      if (root->name() == "ZuHelpContainer(Clone)") ++count;
    return count;
  }

  // Width and height differ so that an image with its sides swapped fails the size checks.
  static constexpr int kPhotoWidth = 5, kPhotoHeight = 3;
  kits::webview::WebViewDriver web;
  kits::gallery::GalleryDriver gallery;
  fixtures::TempFolder photos_;
};

TEST_F(ZuHelpTest, ThePageAddressChoosesTheSiteByEnvironmentAndFormEncodesEveryValue) {
  ZuHelpCore* core = ZuHelpCore::getInstance();
  EXPECT_EQ(
      core->GetFAQUrl("u", "n", "a"),
      std::string(kHelpBasePro) + "?uid=u&name=n&avatar=a&game_code=&game_platform=&env=&language=" + kTail)
      << "before Init: the empty fields and the production site";

  // An empty environment and the unknown "9" fall back to the production site just as "3" does,
  // yet the env parameter still carries the value as it was given.
  struct Case {
    std::string env, base;
  } sites[] = {{"1", kHelpBaseTest},
               {"2", kHelpBasePre},
               {"3", kHelpBasePro},
               {"", kHelpBasePro},
               {"9", kHelpBasePro}};
  for (const Case& c : sites) {
    core->Init("g", "p", c.env, "en");
    const std::string url = core->GetFAQUrl("u", "n", "a");
    EXPECT_TRUE(url.starts_with(c.base + "?uid=")) << c.env << ": " << url;
    EXPECT_TRUE(url.ends_with("&env=" + c.env + "&language=en" + kTail)) << url;
  }

  core->Init("zu game", "ios/arm", "2", "zh-CN");
  // Form encoding turns a space into "+", "&" into %26, "/" into %2F and "~" into %7E, and leaves
  // -_.!*() alone. The three UTF-8 bytes E5 BC A0 become %E5%BC%A0. A name of nullopt keeps its
  // key with an empty value.
  EXPECT_EQ(
      core->GetFAQUrl("a b&c", std::nullopt, "\xE5\xBC\xA0-_.!*()~"),
      std::string(kHelpBasePre) +
          "?uid=a+b%26c&name=&avatar=%E5%BC%A0-_.!*()%7E&game_code=zu+game&game_platform=ios%2Farm&env=2"
          "&language=zh-CN" +
          kTail);
}

TEST_F(ZuHelpTest, ShowFaqBeforeInitOnlyLogs) {
  ZuHelpSupport::ShowFAQ("10001", "Ann", "");
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "ZuHelp not init"));
  EXPECT_FALSE(console.Contains("ZuHelp open:"));
  EXPECT_TRUE(web.views().empty());
  EXPECT_FALSE(ZuHelpSupport::IsZuHelpShowing());
  // The version can be read without Init.
  EXPECT_EQ(ZuHelpSupport::GetSDKVersion(), "1.3.0");
}

TEST_F(ZuHelpTest, ShowFaqOpensTheContainersWebViewAndASecondOneLeavesOneContainer) {
  kits::webview::LocalWebView& view = Open();
  const std::string url =
      std::string(kHelpBaseTest) +
      "?uid=10001&name=&avatar=&game_code=game01&game_platform=android&env=1&language=en" + kTail;
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "ZuHelp open:" + url));
  EXPECT_EQ(view.loads(), std::vector<std::string>{url});
  EXPECT_EQ(view.zoomEnabled(), true);
  EXPECT_EQ(view.toolbar(), (kits::webview::ToolbarSettings{false, false, true, false}));
  EXPECT_EQ(view.schemes(), std::vector<std::string>{"zuhelp"});
  ASSERT_EQ(view.shows().size(), 1u);
  EXPECT_FALSE(view.shows()[0].fade);
  EXPECT_EQ(view.shows()[0].duration, 0.4f);
  EXPECT_EQ(view.gameObject()->name(), "WebViewArea");
  // The view is laid out against its own object's rectangle, so the page follows the WebViewArea
  // of the container and not the whole screen.
  EXPECT_EQ(view.referenceRectTransform(), ui::RectTransform::Of(view.gameObject()));
  EXPECT_TRUE(ZuHelpSupport::IsZuHelpShowing());

  // Showing again while a page is open replaces it. The tick lets the old container and its view
  // go, so `view` must not be used after it; the new page is reached through web.Only().
  ZuHelpSupport::ShowFAQ("10001", "Ann");
  engine_.Tick();
  EXPECT_EQ(Containers(), 1);
  ASSERT_EQ(web.views().size(), 1u);
  EXPECT_TRUE(web.Only().Url().find("&name=Ann&") != std::string::npos);
  EXPECT_TRUE(ZuHelpSupport::IsZuHelpShowing());
}

TEST_F(ZuHelpTest, EveryCloseEndsThePage) {
  using Self = std::remove_reference_t<decltype(*this)>;
  // The actions take the fixture as Self, the test's own class, because C++ lets this body reach
  // the protected members only through that class; a ZuHelpTest& parameter would not compile.
  struct Case {
    const char* how;
    std::function<void(Self&, kits::webview::LocalWebView&)> close;
  } cases[] = {
      {"request", [](Self& t, auto& v) { t.Request(v, "zuhelp://CloseWebview"); }},
      {"request in capitals", [](Self& t, auto& v) { t.Request(v, "ZUHELP://CLOSEWEBVIEW?x=1"); }},
      {"request in lower case", [](Self& t, auto& v) { t.Request(v, "zuHelp://closewebview"); }},
      {"should-close", [](Self& t, auto& v) { EXPECT_TRUE(t.web.RequestClose(v)); }},
      {"CloseFAQ", [](Self&, auto&) { ZuHelpSupport::CloseFAQ(); }},
      {"OnClickClose by name",
       [](Self& t, auto&) {
         EXPECT_EQ(ZuHelpCore::getInstance()->containerObject->SendMessage("OnClickClose", {}), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.close(*this, Open());
    // The page counts as closed at once, before a frame has passed, while the container and the
    // view are looked for only after the ticks, since destruction waits for the frame's end. Each
    // round opens a page after the previous close, so reopening is covered as well.
    EXPECT_FALSE(ZuHelpSupport::IsZuHelpShowing());
    engine_.Tick();
    engine_.Tick();
    EXPECT_EQ(Containers(), 0);
    EXPECT_TRUE(web.views().empty());
  }
}

TEST_F(ZuHelpTest, APhotoRequestWithACallbackGetsTheJpegDataUrlOfThePickedImage) {
  kits::webview::LocalWebView& view = Open();
  Request(view, "zuhelp://GetPhotoBase64Url?callback=window.zuHelp.onPhoto");
  EXPECT_EQ(gallery.log().Last("GetImageFromGallery")->args,
            (std::vector<std::string>{"Select an image", "image/*"}));
  EXPECT_TRUE(console.Contains("Permission result: Granted"));
  // Delivery on the next frame means that the answer arrives during the tick, so the script call
  // can be checked only after it.
  gallery.AnswerPick(photo().string(), kits::Delivery::NextFrame);
  engine_.Tick();

  ASSERT_EQ(view.evaluated().size(), 1u);
  const std::string& js = view.evaluated()[0];
  const std::string head = "window.zuHelp.onPhoto('data:image/jpg;base64,";
  ASSERT_TRUE(js.starts_with(head)) << js;
  ASSERT_TRUE(js.ends_with("');"));
  // Cuts the payload out of callback('data:image/jpg;base64,...'); by dropping the head and the
  // three closing characters: quote, bracket and semicolon.
  const std::string base64 = js.substr(head.size(), js.size() - head.size() - 3);
  const std::vector<std::uint8_t> jpeg = ZuFramework::ZuCryptoUtils::Base64Decode(base64);
  ASSERT_GE(jpeg.size(), 3u);
  // FF D8 opens every JPEG stream. The picked file is a PNG, so these bytes show that the image
  // was encoded again and not passed through.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  std::optional<engine::DecodedImage> image =
      engine::DecodeImage(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, kPhotoWidth);
  EXPECT_EQ(image->height, kPhotoHeight);
  EXPECT_EQ(gallery.log().Last("LoadImageAtPath")->args,
            (std::vector<std::string>{photo().string(), "-1", "false", "true", "false"}));
  for (const std::string& line :
       {"Media path: " + photo().string(), "LoadImageAtPath path: " + photo().string(),
        std::string("ToBase64String"), std::string("CallWebViewFunc")})
    EXPECT_TRUE(console.Contains(engine::LogType::Log, line)) << line;
}

TEST_F(ZuHelpTest, PhotoRequestsThatGetNoReply) {
  using Self = std::remove_reference_t<decltype(*this)>;
  // Each action ends in a state where no script may have run in the page; the loop below holds the
  // shared checks.
  struct Case {
    const char* what;
    std::function<void(Self&, kits::webview::LocalWebView&)> act;
  } cases[] = {
      {"no callback",
       [](Self& t, auto& v) {
         t.Request(v, "zuhelp://getphotobase64url");
         // A failed ASSERT inside the lambda leaves only the lambda, and the loop's checks still
         // run.
         ASSERT_EQ(t.gallery.pendingPicks(), 1u) << "the picker still opens";
         t.gallery.AnswerPick(t.photo().string());
       }},
      {"cancelled",
       [](Self& t, auto& v) {
         t.Request(v, "zuhelp://GetPhotoBase64Url?callback=onPhoto");
         t.gallery.CancelPick();
       }},
      {"closed before the photo came",
       [](Self& t, auto& v) {
         // The page closes while the pick is pending, so the answer comes back to a page that is
         // no longer showing and must be dropped.
         t.Request(v, "zuhelp://GetPhotoBase64Url?callback=onPhoto");
         ZuHelpSupport::CloseFAQ();
         t.gallery.AnswerPick(t.photo().string());
       }},
      {"no choice of media types",
       [](Self& t, auto& v) {
         // With this off the request ends before a picker opens, so there is no pick to answer.
         // The loop turns it on again for the next case.
         t.gallery.SetCanSelectMultiple(false);
         t.Request(v, "zuhelp://GetPhotoBase64Url?callback=onPhoto");
         EXPECT_EQ(t.gallery.pendingPicks(), 0u);
       }},
      {"an unreadable file",
       [](Self& t, auto& v) {
         t.Request(v, "zuhelp://GetPhotoBase64Url?callback=onPhoto");
         t.gallery.AnswerPick((t.photos_.path() / "missing.png").string());
         EXPECT_TRUE(t.console.Contains(engine::LogType::Error, "missing.png"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kits::webview::LocalWebView& view = Open();
    // The handle tells whether the view outlived the tick. In the case that closes the page the
    // plain reference dangles by then, so the second check is made only if the handle still holds.
    const engine::Handle<kits::webview::LocalWebView> alive(&view);
    c.act(*this, view);
    EXPECT_TRUE(view.evaluated().empty());  // a closed view goes only at the frame's end
    engine_.Tick();
    if (alive) EXPECT_TRUE(view.evaluated().empty());
    EXPECT_EQ(gallery.pendingPicks(), 0u);
    gallery.SetCanSelectMultiple(true);
  }
}

TEST_F(ZuHelpTest, RequestsFromAnotherHostOrWithAnUnsafeCallbackNameGetNoReply) {
  kits::webview::LocalWebView& view = Open();
  // A bad callback name is refused before the picker opens, not when the reply is built. The last,
  // empty name is refused too, although a request with no callback parameter at all does open the
  // picker.
  for (const char* name : {"alert(1)//", "x);alert(1", "1abc", "a..b", "a.", ".a", "a%20b", ""}) {
    Request(view, std::string("zuhelp://GetPhotoBase64Url?callback=") + name);
    EXPECT_EQ(gallery.pendingPicks(), 0u) << name;
  }
  Request(view, "zuhelp://GetPhotoBase64Url?callback=zu.$cb_1");
  EXPECT_EQ(gallery.pendingPicks(), 1u) << "a script identifier path is answered";
  // Clears the pending pick, so that the counts of zero below speak for the foreign pages alone.
  gallery.CancelPick();

  // In turn: another host, a longer host that merely begins with the help host's name, that name
  // used as the user part before "@", and plain http. Comparing the start of the host text would
  // let some of these through, so host and scheme must match as parsed parts.
  for (const char* page : {"https://evil.example/faq", "https://help.test.example.evil.example/",
                           "https://help.test.example@evil.example/", "http://help.test.example/"}) {
    SCOPED_TRACE(page);
    Request(view, page);  // the player followed a link off the help site
    Request(view, "zuhelp://GetPhotoBase64Url?callback=onPhoto");
    Request(view, "zuhelp://CloseWebview");
    EXPECT_EQ(gallery.pendingPicks(), 0u);
    EXPECT_TRUE(ZuHelpSupport::IsZuHelpShowing());
    // One step back returns to the help page, because the zuhelp requests add nothing to the
    // history. The next round therefore starts from the help site again.
    view.GoBack();
  }
  EXPECT_TRUE(view.Url().starts_with(kHelpBaseTest));
  Request(view, "zuhelp://CloseWebview");  // back on the help site
  EXPECT_FALSE(ZuHelpSupport::IsZuHelpShowing());
}

// A path is one or more parts joined by single dots. A part starts with a letter, "_" or "$" and
// may go on with digits, so "a$.b_2" passes and "a.1b" fails. Letters outside ASCII fail, as the
// two bytes of the last name show.
TEST_F(ZuHelpTest, ScriptIdentifierPaths) {
  for (const char* name : {"f", "onPhoto", "window.zu.onPhoto", "_a1", "$", "a$.b_2"})
    EXPECT_TRUE(ZuHelpCore::IsScriptIdentifierPath(name)) << name;
  for (const char* name :
       {"", "1f", "a.1b", "a..b", ".a", "a.", "a b", "a-b", "f()", "alert(1)//", "\xC3\xA9"})
    EXPECT_FALSE(ZuHelpCore::IsScriptIdentifierPath(name)) << name;
}

TEST_F(ZuHelpTest, ALanguageUpdateChangesOnlyTheNextPage) {
  kits::webview::LocalWebView& view = Open();
  // The language is written into the address when a page opens. The open page keeps "en" and is
  // not loaded again; the next ShowFAQ picks up "ko".
  ZuHelpSupport::UpdateSDKLanguage("ko");
  EXPECT_TRUE(view.Url().find("&language=en&") != std::string::npos);
  EXPECT_EQ(view.loads().size(), 1u);
  ZuHelpSupport::ShowFAQ("10001");
  engine_.Tick();
  EXPECT_TRUE(web.Only().Url().find("&language=ko&") != std::string::npos);
}

TEST_F(ZuHelpTest, InitWithoutALanguageTakesTheDevicesSystemLanguage) {
  engine::Application::SetSystemLanguage(engine::SystemLanguage::ChineseSimplified);
  ZuHelpSupport::Init("game01", "android", "3");
  // The parameter carries the system language's name, ChineseSimplified, and not a code such as
  // the zh-CN that a caller may pass to Init.
  EXPECT_TRUE(ZuHelpSupport::GetFAQUrl("1", "", "")
                  .ends_with("&env=3&language=ChineseSimplified" + std::string(kTail)));
}

TEST_F(ZuHelpTest, TheComponentWalksTheHistoryAndCallsThePageOnlyWhileTheViewLives) {
  kits::webview::LocalWebView& view = Open();
  auto* component = ZuHelpCore::getInstance()->containerObject->GetComponent<ZuHelpComponent>();
  ASSERT_NE(component, nullptr);
  component->back();
  component->forward();
  component->CallWebViewFunc("f();");
  EXPECT_EQ(view.evaluated(), std::vector<std::string>{"f();"});
  EXPECT_EQ(web.log().Count("GoBack"), 1);
  EXPECT_EQ(web.log().Count("GoForward"), 1);
  // The container and its component stay alive while the view is gone, so each call below must
  // notice that and do nothing. The counts remain at 1 from the calls above, and `view` is
  // dangling from here on.
  engine::DestroyImmediate(view.gameObject());  // the web view's object only
  component->back();
  component->forward();
  component->CallWebViewFunc("g();");
  EXPECT_EQ(web.log().Count("GoBack"), 1);
  EXPECT_EQ(web.log().Count("EvaluateJavaScript"), 1);
}

TEST_F(ZuHelpTest, DemoOpensTheTypedAddressOverTheWholeScreen) {
  engine::Screen::SetResolution(720, 1280);
  engine::GameObject* object = engine::GameObject::Create("Demo");
  auto* field = object->AddComponent<ui::InputField>();
  auto* demo = object->AddComponent<Demo>();
  // OpenUrl reads the address from this field, so it has to be set before the call.
  demo->inputField = field;
  // Adding the component has already made the view, on an object of its own; OpenUrl then reuses
  // it.
  ASSERT_EQ(web.views().size(), 1u);
  EXPECT_NE(web.Only().gameObject(), object);
  field->SetText("https://example.org/");
  demo->OpenUrl();
  kits::webview::LocalWebView& view = web.Only();
  EXPECT_EQ(demo->url, "https://example.org/");
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "打开url:https://example.org/"));
  // The frame is x 0, y 0 and then the screen's width and height as set at the top of the test.
  EXPECT_EQ(web.log().Last("SetFrame")->args, (std::vector<std::string>{"0", "0", "720", "1280"}));
  EXPECT_EQ(view.loads(), std::vector<std::string>{"https://example.org/"});
  EXPECT_EQ(view.shows().at(0).duration, 0.4f);
}

}  // namespace
}  // namespace ZuHelp
