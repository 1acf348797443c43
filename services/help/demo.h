// Demo: a test behaviour of the help centre's module that no game flow
// uses: it makes its own web view and opens the address typed into its
// input field over the whole screen.
//
//   auto* demo = object->AddComponent<ZuHelp::Demo>();   // makes the web view's object
//   demo->inputField = field;                            // or set in a template
//   demo->OpenUrl();
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "kits/webview/web_view.h"

namespace ui {
class InputField;
}

namespace ZuHelp {

class Demo : public engine::Component {
 public:
  std::string url;
  engine::Handle<ui::InputField> inputField;
  engine::Handle<kits::webview::WebView> webView;

  // Makes a new scene object with a web view.
  void Awake() override;
  // Takes the input's text as url, logs it, sets the view's frame to the
  // whole screen, loads the url and shows the view.
  void OpenUrl();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuHelp
