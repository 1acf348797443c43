/*
 * Puts a web view on the template's child object and keeps a handle to it, through which script
 * calls and navigation go. ShowUrl has to come first: before it, and after ReleaseWebView, those
 * calls do nothing. Both the view's own close control and OnClickClose end in
 * ZuHelpSupport::CloseFAQ.
 */
#include "services/help/zu_help_component.h"

#include <utility>

#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "services/help/zu_help_support.h"

namespace ZuHelp {

void ZuHelpComponent::ShowUrl(const std::string& url, const std::string& Scheme, MessageHandler onMessage) {
  engine::GameObject* holder = webViewObject.Get();
  if (holder == nullptr) {
    engine::Console::Error("ZuHelpComponent has no webViewObject");
    return;
  }
  kits::webview::WebView* view = kits::webview::WebViews().AddTo(*holder);
  webView = view;
  view->SetZoomEnabled(true);
  view->SetShowToolbar(false, false, true, false);
  // A close that starts in the view has to take down the whole container, not just the page;
  // returning true lets the view's own close go on.
  view->SetShouldClose([](kits::webview::WebView&) {
    ZuHelpSupport::CloseFAQ();
    return true;
  });
  view->SetReferenceRectTransform(ui::RectTransform::Of(holder));
  view->Load(url, false, "");
  view->Show(false, kits::webview::EdgeTransition::None, 0.4f, nullptr);
  view->AddUrlScheme(Scheme);
  view->OnMessageReceived().Add(std::move(onMessage));
}

void ZuHelpComponent::CallWebViewFunc(const std::string& jsString) {
  // The handle gives null once the view is destroyed or released, so a late answer is dropped
  // here.
  kits::webview::WebView* view = webView.Get();
  if (view == nullptr) return;
  engine::Console::Log("CallWebViewFunc");
  view->EvaluateJavaScript(jsString, nullptr);
}

void ZuHelpComponent::OnClickClose() {
  ZuHelpSupport::CloseFAQ();
}

void ZuHelpComponent::back() {
  if (kits::webview::WebView* view = webView.Get()) view->GoBack();
}

void ZuHelpComponent::forward() {
  if (kits::webview::WebView* view = webView.Get()) view->GoForward();
}

void ZuHelpComponent::RemapReferences(const engine::CloneMap& map) {
  webViewObject = map.Map(webViewObject);
  webView = map.Map(webView);
}

}  // namespace ZuHelp
