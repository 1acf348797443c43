// WebViewDriver: a test's hold on the web-view kit: the views made, what each
// was told, and the page's side: navigations (to a registered scheme they
// arrive as messages) and the view's own close control.
//
//   kits::webview::WebViewDriver driver;                       // before the components
//   kits::webview::LocalWebView& view = driver.Only();
//   driver.Navigate(view, "myapp://GetPhoto?callback=onPhoto");  // a message to the subscribers
//   EXPECT_EQ(view.evaluated().size(), 1u);
#pragma once

#include <string>
#include <vector>

#include "kits/kit_delivery.h"
#include "kits/webview/local_web_view.h"

namespace kits::webview {

// One driver at a time; made and ended, it resets the stand-in. The views
// answer nothing by themselves, so the driver takes no Answers.
class WebViewDriver {
 public:
  WebViewDriver();
  ~WebViewDriver();
  WebViewDriver(const WebViewDriver&) = delete;
  WebViewDriver& operator=(const WebViewDriver&) = delete;

  // Call names: "AddTo" (object name), "SetZoomEnabled", "SetShowToolbar"
  // (show, animated, on top, adjust inset), "SetShouldClose",
  // "SetReferenceRectTransform" (object name or ""), "SetFrame" (x, y, w, h),
  // "Load" (url, skip encoding, read-access url), "Show" (fade, edge number,
  // duration), "AddUrlScheme", "EvaluateJavaScript" (script), "GoBack",
  // "GoForward". Queries are not logged.
  const KitCallLog& log() const { return kit().log(); }

  // The live views in the order they were made.
  std::vector<LocalWebView*> views() const { return kit().views(); }
  // The one live view; std::logic_error when there is none or several.
  LocalWebView& Only() const;

  // The page navigates to url (the kit's events are main-thread ones: Now or
  // NextFrame). A destroyed view by then takes nothing.
  void Navigate(LocalWebView& view, std::string url, Delivery delivery = Delivery::Now);
  // The view's own close control; returns what the should-close handler said.
  bool RequestClose(LocalWebView& view);

 private:
  static LocalWebViews& kit() { return LocalWebViews::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::webview
