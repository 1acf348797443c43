// The web-view kit's stand-in: what a view keeps, navigations to registered
// schemes as parsed messages, other navigations and the history, the close
// control, and views that die with their objects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "kits/webview/web_view_driver.h"

namespace kits::webview {
namespace {

// Runs the local web-view kit end to end: each test here gets a driver, an engine and one object
// carrying one view. Calls go in through the WebView interface, and the driver then reads back
// what the view kept or plays the page's part by navigating and asking to close. Messages gather
// in the fixture only once Listen has subscribed. The fixture outlives the view's object, so what
// arrived can still be checked after that object is gone.
class WebViewKitTest : public ::testing::Test {
 protected:
  // Its constructor empties the kit's list of views, so a view added earlier would be unknown to
  // Only().
  WebViewDriver driver;  // before the views
  engine::Engine engine_;
  engine::GameObject* object = engine::GameObject::Create("Holder");
  WebView* view = WebViews().AddTo(*object);
  std::vector<WebViewMessage> messages;

  void Listen() {
    view->OnMessageReceived().Add([this](WebView&, const WebViewMessage& m) { messages.push_back(m); });
  }
};

TEST_F(WebViewKitTest, KeepsWhatItWasToldAndLogsEachCall) {
  auto* rect = ui::RectTransform::GetOrAdd(engine::GameObject::Create("Area"));
  view->SetZoomEnabled(true);
  view->SetShowToolbar(false, false, true, false);
  view->SetReferenceRectTransform(rect);
  view->SetFrame({0, 0, 720, 1280});
  view->Load("https://help.example/faq?x=1");
  bool shown = false;
  view->Show(false, EdgeTransition::None, 0.4f, [&] { shown = true; });
  view->AddUrlScheme("ZuHelp");
  view->EvaluateJavaScript("f('a');");

  LocalWebView& local = driver.Only();
  EXPECT_EQ(local.zoomEnabled(), true);
  EXPECT_EQ(local.toolbar(), (ToolbarSettings{false, false, true, false}));
  EXPECT_EQ(local.referenceRectTransform(), rect);
  EXPECT_EQ(local.frame()->width, 720);
  EXPECT_EQ(local.Url(), "https://help.example/faq?x=1");
  // Show runs its completion before returning, so no tick is needed.
  EXPECT_TRUE(shown);
  EXPECT_EQ(local.shows().at(0).duration, 0.4f);
  // Schemes are kept in lower case, so "ZuHelp" reads back as "zuhelp".
  EXPECT_EQ(local.schemes(), std::vector<std::string>{"zuhelp"});
  EXPECT_EQ(local.evaluated(), std::vector<std::string>{"f('a');"});
  // AddTo leads because the fixture adds the view after the driver has cleared the log.
  EXPECT_EQ(driver.log().names(), (std::vector<std::string>{"AddTo", "SetZoomEnabled", "SetShowToolbar",
                                                            "SetReferenceRectTransform", "SetFrame", "Load",
                                                            "Show", "AddUrlScheme", "EvaluateJavaScript"}));
  // The edge is logged as its enum number, None being 0, and 0.4f loses its trailing zeros.
  EXPECT_EQ(driver.log().Last("Show")->args, (std::vector<std::string>{"false", "0", "0.4"}));
  EXPECT_EQ(driver.log().Last("SetFrame")->args, (std::vector<std::string>{"0", "0", "720", "1280"}));
}

TEST_F(WebViewKitTest, NavigationsToARegisteredSchemeArriveAsParsedMessagesInAnyLetterCase) {
  view->AddUrlScheme("zuhelp");
  view->Load("https://help.example/");
  Listen();
  // The last two cases cover decoding: "a%20b+c" gives "a b c", and "flag" without "=" maps to
  // empty text. For the repeated k, "%zz" stays as written and is then replaced by "%41", which is
  // 4 * 16 + 1 = 65, "A".
  struct Case {
    std::string url, scheme, path;
    std::map<std::string, std::string> args;
  } cases[] = {
      {"zuhelp://CloseWebview", "zuhelp", "CloseWebview", {}},
      {"ZUHELP://closewebview?", "ZUHELP", "closewebview", {}},
      {"zuhelp://GetPhotoBase64Url?callback=on.Photo&x=a%20b+c&flag",
       "zuhelp",
       "GetPhotoBase64Url",
       {{"callback", "on.Photo"}, {"x", "a b c"}, {"flag", ""}}},
      {"zuhelp:Path?k=%zz&k=%41", "zuhelp", "Path", {{"k", "A"}}},
  };
  for (const Case& c : cases) {
    // Cleared per case, so the size check counts this navigation alone.
    messages.clear();
    driver.Navigate(driver.Only(), c.url);
    ASSERT_EQ(messages.size(), 1u) << c.url;
    EXPECT_EQ(messages[0].rawMessage, c.url);
    EXPECT_EQ(messages[0].scheme, c.scheme);
    EXPECT_EQ(messages[0].path, c.path);
    EXPECT_EQ(messages[0].args, c.args) << c.url;
    EXPECT_EQ(view->Url(), "https://help.example/") << "a message leaves the page where it is";
  }
}

TEST_F(WebViewKitTest, OtherNavigationsMoveThePageAndTheHistoryWalksBackAndForth) {
  Listen();
  view->Load("https://help.example/a");
  driver.Navigate(driver.Only(), "https://other.example/b");
  driver.Navigate(driver.Only(), "zuhelp://NotRegistered");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(view->Url(), "zuhelp://NotRegistered");
  // The history holds three pages with the last one current; two steps back reach index 0.
  view->GoBack();
  view->GoBack();
  EXPECT_EQ(view->Url(), "https://help.example/a");
  view->GoBack();  // nothing before the first page
  EXPECT_EQ(view->Url(), "https://help.example/a");
  view->GoForward();
  EXPECT_EQ(view->Url(), "https://other.example/b");
  // From index 1 this cuts the unregistered page at index 2 and takes its place, so the next
  // GoForward has nowhere to go.
  driver.Navigate(driver.Only(), "https://third.example/");  // drops what was ahead
  view->GoForward();
  EXPECT_EQ(view->Url(), "https://third.example/");
}

TEST_F(WebViewKitTest, TheCloseControlAsksTheHandlerAndAYesDestroysTheView) {
  int asked = 0;
  bool answer = false;
  view->SetShouldClose([&](WebView&) {
    ++asked;
    return answer;
  });
  EXPECT_FALSE(driver.RequestClose(driver.Only()));
  // Lets a requested destruction take effect, so the view still being counted shows that a no
  // requested none.
  engine_.Tick();
  EXPECT_EQ(driver.views().size(), 1u);
  answer = true;
  EXPECT_TRUE(driver.RequestClose(driver.Only()));
  engine_.Tick();
  engine_.Tick();
  EXPECT_TRUE(driver.views().empty());
  EXPECT_EQ(asked, 2);
}

TEST_F(WebViewKitTest, AViewDiesWithItsObjectAndANavigationPostedToItThenReachesNothing) {
  view->AddUrlScheme("zuhelp");
  Listen();
  driver.Navigate(driver.Only(), "zuhelp://Late", Delivery::NextFrame);
  engine::DestroyImmediate(object);
  EXPECT_TRUE(driver.views().empty());
  EXPECT_THROW(driver.Only(), std::logic_error);
  // Gives the posted navigation its turn; without the tick, the empty list would prove nothing.
  engine_.Tick();
  EXPECT_TRUE(messages.empty());
}

// Uses no fixture, because the fixture's own driver would make the first one here throw.
TEST(WebViewDriverTest, OnlyOneDriverAtATime) {
  WebViewDriver first;
  EXPECT_THROW(WebViewDriver second, std::logic_error);
}

}  // namespace
}  // namespace kits::webview
