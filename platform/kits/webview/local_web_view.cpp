/*
 * Keeps the state of web views in memory and models page navigation without a browser. Setters on
 * a view record the call in the log shared through the kit's single instance, then store the value
 * for the driver to read. Load and the driver's navigations meet in Navigate, which compares the
 * address's lower-cased scheme with the registered ones. A match is parsed and sent to the
 * subscribers; anything else becomes the current history entry. The kit tracks views through
 * handles and filters out the dead ones when listing them.
 */
#include "kits/webview/local_web_view.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace kits::webview {

namespace {

std::string Lower(std::string text) {
  // The cast matters because std::tolower is undefined for negative char values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding of a query part; "+" is a blank, a "%" without two hex
// digits stays as it is.
std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound requires both digits to be inside the text, so a trailing "%4" is copied
    // unchanged.
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "scheme://path?key=value&...": the scheme and path as written, the query's
// arguments decoded (a key without "=" maps to ""; a repeated key keeps the last).
WebViewMessage ParseMessage(const std::string& url) {
  WebViewMessage message;
  message.rawMessage = url;
  // Callers must pass an address with a colon; Navigate does so by first matching a non-empty
  // scheme.
  const std::size_t colon = url.find(':');
  message.scheme = url.substr(0, colon);
  std::string_view rest = std::string_view(url).substr(colon + 1);
  if (rest.starts_with("//")) rest.remove_prefix(2);
  const std::size_t mark = rest.find('?');
  message.path = std::string(rest.substr(0, mark));
  if (mark == std::string_view::npos) return message;
  std::string_view query = rest.substr(mark + 1);
  // The fragment is cut before splitting, or it would end up in the last argument.
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      // Splits at the first "=", so "k=a=b" gives "a=b". Decoding comes after the splitting, so an
      // encoded "&" or "=" stays part of its key or value.
      const std::size_t eq = pair.find('=');
      message.args[Decode(pair.substr(0, eq))] =
          eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return message;
}

// Lower-cased to match the stored schemes; an address without a colon gives empty text, which
// Navigate treats as unregistered.
std::string SchemeOf(const std::string& url) {
  const std::size_t colon = url.find(':');
  return colon == std::string::npos ? std::string() : Lower(url.substr(0, colon));
}

// std::to_string writes six decimals: 0.4 goes from "0.400000" to "0.4", and 720 from "720.000000"
// through "720." to "720". The point stops the trimming, so the zero in 720 survives.
std::string Number(float value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace

IWebViewKit& WebViews() {
  return LocalWebViews::Instance();
}

LocalWebViews& LocalWebViews::Instance() {
  static LocalWebViews instance;
  return instance;
}

WebView* LocalWebViews::AddTo(engine::GameObject& object) {
  log_.Record("AddTo", {object.name()});
  auto* view = object.AddComponent<LocalWebView>();
  views_.emplace_back(view);
  return view;
}

// Dead handles are skipped but stay in the list until the next reset.
std::vector<LocalWebView*> LocalWebViews::views() const {
  std::vector<LocalWebView*> out;
  for (const auto& view : views_)
    if (view) out.push_back(view.Get());
  return out;
}

void LocalWebViews::ResetForTests() {
  views_.clear();
  log_.Clear();
}

void LocalWebView::Record(std::string name, std::vector<std::string> args) {
  LocalWebViews::Instance().log().Record(std::move(name), std::move(args));
}

void LocalWebView::SetZoomEnabled(bool enabled) {
  Record("SetZoomEnabled", {FlagText(enabled)});
  zoomEnabled_ = enabled;
}

void LocalWebView::SetShowToolbar(bool show, bool animated, bool onTop, bool adjustInset) {
  Record("SetShowToolbar", {FlagText(show), FlagText(animated), FlagText(onTop), FlagText(adjustInset)});
  toolbar_ = ToolbarSettings{show, animated, onTop, adjustInset};
}

void LocalWebView::SetShouldClose(ShouldCloseHandler handler) {
  Record("SetShouldClose");
  shouldClose_ = std::move(handler);
}

void LocalWebView::SetReferenceRectTransform(ui::RectTransform* rectTransform) {
  Record("SetReferenceRectTransform", {rectTransform ? rectTransform->gameObject()->name() : std::string()});
  reference_ = rectTransform;
  // Remembers that a rectangle was given, separately from the handle used to look it up.
  hasReference_ = rectTransform != nullptr;
}

ui::RectTransform* LocalWebView::referenceRectTransform() const {
  return reference_.Get();
}

void LocalWebView::SetFrame(engine::Rect frame) {
  Record("SetFrame", {Number(frame.x), Number(frame.y), Number(frame.width), Number(frame.height)});
  frame_ = frame;
}

void LocalWebView::Load(const std::string& url, bool skipEncoding, const std::string& readAccessUrl) {
  Record("Load", {url, FlagText(skipEncoding), readAccessUrl});
  loads_.push_back(url);
  // Loading an address of a registered scheme therefore sends a message and leaves the history
  // alone, though loads_ still lists it.
  Navigate(url);
}

void LocalWebView::Show(bool fade, EdgeTransition edge, float duration, std::function<void()> completion) {
  Record("Show", {FlagText(fade), std::to_string(static_cast<int>(edge)), Number(duration)});
  shows_.push_back({fade, edge, duration});
  // Runs after the call is stored, so the completion can already see it; the duration is not
  // waited for.
  if (completion) completion();
}

void LocalWebView::AddUrlScheme(const std::string& scheme) {
  Record("AddUrlScheme", {scheme});
  const std::string lower = Lower(scheme);
  // Adding a scheme again, even in other letter case, keeps one entry, while the log shows each
  // call as written.
  if (std::find(schemes_.begin(), schemes_.end(), lower) == schemes_.end()) schemes_.push_back(lower);
}

void LocalWebView::EvaluateJavaScript(const std::string& script,
                                      std::function<void(const std::string&)> completion) {
  Record("EvaluateJavaScript", {script});
  evaluated_.push_back(script);
  if (completion) completion("");
}

void LocalWebView::GoBack() {
  Record("GoBack");
  // current_ is unsigned, so stepping below 0 would wrap around.
  if (!history_.empty() && current_ > 0) --current_;
}

void LocalWebView::GoForward() {
  Record("GoForward");
  // Adding to current_ rather than subtracting from the size keeps this correct for an empty
  // history.
  if (current_ + 1 < history_.size()) ++current_;
}

std::string LocalWebView::Url() const {
  return history_.empty() ? std::string() : history_[current_];
}

void LocalWebView::Navigate(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if (!scheme.empty() && std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end()) {
    const WebViewMessage message = ParseMessage(url);
    messageReceived_.Invoke(*this, message);
    return;
  }
  // With pages a, b, c and b current, going to d leaves a, b, d with d current.
  if (!history_.empty()) history_.resize(current_ + 1);
  history_.push_back(url);
  current_ = history_.size() - 1;
}

bool LocalWebView::RequestClose() {
  const bool allowed = shouldClose_ ? shouldClose_(*this) : true;
  // The handler may have destroyed the view itself, so it is not destroyed twice; the answer is
  // returned either way.
  if (allowed && !IsDestroyed()) engine::Destroy(this);
  return allowed;
}

}  // namespace kits::webview
