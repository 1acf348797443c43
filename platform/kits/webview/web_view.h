// The web-view kit: an in-app browser view that is a component of a scene
// object. It loads and shows a page, hands navigations to registered URL
// schemes back as messages, evaluates script in the page and walks its
// history. Main thread only; its events come on the main thread.
//
//   kits::webview::WebView* view = kits::webview::WebViews().AddTo(*object);
//   view->AddUrlScheme("myapp");
//   view->OnMessageReceived().Add([](kits::webview::WebView&, const kits::webview::WebViewMessage& m) { ...
//   }); view->Load("https://help.example/faq"); view->Show(false, kits::webview::EdgeTransition::None, 0.4f);
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/rect.h"

namespace ui {
class RectTransform;
}

namespace kits::webview {

// A navigation of the page to an address of a registered scheme,
// "scheme://path?key=value&...": the address as it came, its scheme and path
// as written, and the query's arguments percent-decoded ("+" reads as a blank).
struct WebViewMessage {
  std::string rawMessage;
  std::string scheme;
  std::string path;
  std::map<std::string, std::string> args;
};

// The edge a view slides in from when shown.
enum class EdgeTransition { None = 0, Top = 1, Left = 2, Bottom = 3, Right = 4 };

class WebView : public engine::Component {
 public:
  using ShouldCloseHandler = std::function<bool(WebView& view)>;
  using MessageEvent = engine::Event<WebView&, const WebViewMessage&>;

  virtual void SetZoomEnabled(bool enabled) = 0;
  // The view's own toolbar: shown or not, animated, at the top or the
  // bottom, and whether the page's inset follows it.
  virtual void SetShowToolbar(bool show, bool animated, bool onTop, bool adjustInset) = 0;
  // Asked before the view closes itself (its own close control); true lets
  // it close, which destroys the view. None: it closes.
  virtual void SetShouldClose(ShouldCloseHandler handler) = 0;
  // The view fills this rectangle (null: its frame decides).
  virtual void SetReferenceRectTransform(ui::RectTransform* rectTransform) = 0;
  // Screen pixels, origin top left.
  virtual void SetFrame(engine::Rect frame) = 0;
  virtual void Load(const std::string& url, bool skipEncoding = false,
                    const std::string& readAccessUrl = "") = 0;
  virtual void Show(bool fade, EdgeTransition edge, float duration,
                    std::function<void()> completion = nullptr) = 0;
  // Navigations to this scheme (any letter case) become messages and leave
  // the page where it is.
  virtual void AddUrlScheme(const std::string& scheme) = 0;
  virtual MessageEvent& OnMessageReceived() = 0;
  virtual void EvaluateJavaScript(const std::string& script,
                                  std::function<void(const std::string& result)> completion = nullptr) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  // The address of the page shown; "" before the first load.
  virtual std::string Url() const = 0;
};

class IWebViewKit {
 public:
  virtual ~IWebViewKit() = default;
  // Adds a web view to the object; it lives and dies with the object.
  virtual WebView* AddTo(engine::GameObject& object) = 0;
};

// The process-wide kit: the local stand-in (kits/webview/local_web_view.h).
IWebViewKit& WebViews();

}  // namespace kits::webview
