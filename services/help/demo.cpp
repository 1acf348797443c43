/*
 * Opens a typed address in a web view of its own; Awake has to run before OpenUrl, which otherwise
 * only updates and logs url.
 */
#include "services/help/demo.h"

#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/ui/input_field.h"

namespace ZuHelp {

void Demo::Awake() {
  engine::GameObject* holder = engine::GameObject::Create("WebView");
  webView = kits::webview::WebViews().AddTo(*holder);
}

void Demo::OpenUrl() {
  // Without an input field, the url set earlier is used.
  if (ui::InputField* field = inputField.Get()) url = field->text();
  engine::Console::Log("打开url:" + url);
  kits::webview::WebView* view = webView.Get();
  if (view == nullptr) return;
  view->SetFrame(
      {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
  view->Load(url);
  view->Show(false, kits::webview::EdgeTransition::None, 0.4f);
}

void Demo::RemapReferences(const engine::CloneMap& map) {
  inputField = map.Map(inputField);
  webView = map.Map(webView);
}

}  // namespace ZuHelp
