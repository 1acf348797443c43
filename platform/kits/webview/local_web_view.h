// The local stand-in of the web-view kit, the process-wide kit of this build:
// views that keep what they were told (loads, shows, schemes, scripts) and
// show nothing. A page navigates only when a driver makes it.
//
//   kits::webview::WebViewDriver driver;   // resets the stand-in
//   driver.Navigate(*driver.views().front(), "myapp://Close");
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "kits/kit_calls.h"
#include "kits/webview/web_view.h"

namespace kits::webview {

class WebViewDriver;

struct ToolbarSettings {
  bool show = true;
  bool animated = true;
  bool onTop = true;
  bool adjustInset = true;

  bool operator==(const ToolbarSettings&) const = default;
};

struct ShowCall {
  bool fade = false;
  EdgeTransition edge = EdgeTransition::None;
  float duration = 0;
};

class LocalWebView final : public WebView {
 public:
  void SetZoomEnabled(bool enabled) override;
  void SetShowToolbar(bool show, bool animated, bool onTop, bool adjustInset) override;
  void SetShouldClose(ShouldCloseHandler handler) override;
  void SetReferenceRectTransform(ui::RectTransform* rectTransform) override;
  void SetFrame(engine::Rect frame) override;
  void Load(const std::string& url, bool skipEncoding, const std::string& readAccessUrl) override;
  void Show(bool fade, EdgeTransition edge, float duration, std::function<void()> completion) override;
  void AddUrlScheme(const std::string& scheme) override;
  MessageEvent& OnMessageReceived() override { return messageReceived_; }
  void EvaluateJavaScript(const std::string& script,
                          std::function<void(const std::string&)> completion) override;
  void GoBack() override;
  void GoForward() override;
  std::string Url() const override;

  // What the view holds, for the driver.
  std::optional<bool> zoomEnabled() const { return zoomEnabled_; }
  std::optional<ToolbarSettings> toolbar() const { return toolbar_; }
  ui::RectTransform* referenceRectTransform() const;
  bool hasReferenceRectTransform() const { return hasReference_; }
  std::optional<engine::Rect> frame() const { return frame_; }
  const std::vector<std::string>& loads() const { return loads_; }
  const std::vector<ShowCall>& shows() const { return shows_; }
  const std::vector<std::string>& schemes() const { return schemes_; }
  // The scripts evaluated in the page, in order.
  const std::vector<std::string>& evaluated() const { return evaluated_; }

 private:
  friend class WebViewDriver;

  // A registered scheme's address becomes a message; any other address is the
  // page moving there (the history after the current page is dropped).
  void Navigate(const std::string& url);
  // Asks the should-close handler; a yes destroys the view. Returns the answer.
  bool RequestClose();
  void Record(std::string name, std::vector<std::string> args = {});

  std::optional<bool> zoomEnabled_;
  std::optional<ToolbarSettings> toolbar_;
  ShouldCloseHandler shouldClose_;
  engine::Handle<ui::RectTransform> reference_;
  bool hasReference_ = false;
  std::optional<engine::Rect> frame_;
  std::vector<std::string> loads_;
  std::vector<ShowCall> shows_;
  std::vector<std::string> schemes_;
  std::vector<std::string> evaluated_;
  std::vector<std::string> history_;
  std::size_t current_ = 0;  // index into history_ when it is not empty
  MessageEvent messageReceived_;
};

class LocalWebViews final : public IWebViewKit {
 public:
  static LocalWebViews& Instance();

  WebView* AddTo(engine::GameObject& object) override;

  // Every view's calls, in order (the driver's header lists the names).
  KitCallLog& log() { return log_; }
  // The views that still live, in the order they were made.
  std::vector<LocalWebView*> views() const;

  // Forgets the views made so far and empties the log.
  void ResetForTests();

 private:
  KitCallLog log_;
  std::vector<engine::Handle<LocalWebView>> views_;
};

}  // namespace kits::webview
