// ZuHelpComponent: the behaviour of the help centre's container template
// "ZuHelpContainer". It adds the web view to its webViewObject child, shows a
// page in it and passes the page's requests to a handler; the template's
// controls may call OnClickClose, back and forward by name.
//
//   auto* help = container->GetComponent<ZuHelp::ZuHelpComponent>();
//   help->ShowUrl(url, "zuhelp", [](kits::webview::WebView& view, const kits::webview::WebViewMessage& m) {
//   ... }); help->CallWebViewFunc("onPhoto('data:...');");
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "kits/webview/web_view.h"

namespace ZuHelp {

class ZuHelpComponent : public engine::Component {
 public:
  using MessageHandler =
      std::function<void(kits::webview::WebView& view, const kits::webview::WebViewMessage&)>;

  // Set in the template: the child whose rectangle the web view fills.
  engine::Handle<engine::GameObject> webViewObject;
  // The web view, added by ShowUrl.
  engine::Handle<kits::webview::WebView> webView;

  // Adds the web view to webViewObject and shows url in it; navigations to
  // Scheme reach onMessage. Without a webViewObject an error line and nothing.
  void ShowUrl(const std::string& url, const std::string& Scheme, MessageHandler onMessage);
  // Evaluates jsString in the page while the web view lives; else nothing.
  void CallWebViewFunc(const std::string& jsString);
  void OnClickClose();
  void back();
  void forward();

  // Lets go of the web view at once (its object is destroyed at the frame's
  // end), so nothing reaches a page that was closed.
  void ReleaseWebView() { webView.Reset(); }

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuHelp
