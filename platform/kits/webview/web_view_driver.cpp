/*
 * Gives a test sole control of the shared kit, resetting it at both ends, and forwards page events
 * to the views.
 */
#include "kits/webview/web_view_driver.h"

#include <stdexcept>
#include <utility>

#include "engine/object.h"

namespace kits::webview {

WebViewDriver::WebViewDriver() {
  // Checked before the reset, so a refused second driver leaves the first one's views and log
  // intact.
  if (s_live) throw std::logic_error("a WebViewDriver is already live");
  s_live = true;
  kit().ResetForTests();
}

WebViewDriver::~WebViewDriver() {
  kit().ResetForTests();
  s_live = false;
}

LocalWebView& WebViewDriver::Only() const {
  const std::vector<LocalWebView*> live = views();
  if (live.size() != 1)
    throw std::logic_error("expected one live web view, found " + std::to_string(live.size()));
  return *live.front();
}

void WebViewDriver::Navigate(LocalWebView& view, std::string url, Delivery delivery) {
  if (delivery == Delivery::OtherThread) throw std::logic_error("web-view events come on the main thread");
  // Captures a handle instead of the reference, because the view may be destroyed before a
  // next-frame delivery runs.
  Deliver(delivery, [handle = engine::Handle<LocalWebView>(&view), url = std::move(url)] {
    if (LocalWebView* live = handle.Get()) live->Navigate(url);
  });
}

bool WebViewDriver::RequestClose(LocalWebView& view) {
  return view.RequestClose();
}

}  // namespace kits::webview
