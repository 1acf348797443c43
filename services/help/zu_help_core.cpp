/*
 * Opens the help site in a container made from a template and answers the requests its page sends
 * back. Init stores the game's details, ShowFAQ builds the address from them, creates the
 * container and records the site's origin, and OnPageRequest then serves a photo or closes the
 * container. A request counts only if it comes from the container now open and from a page of the
 * recorded origin. The work stays on the main thread, and CloseFAQ is the one place that takes a
 * container down.
 */
#include "services/help/zu_help_core.h"

#include <cctype>
#include <exception>
#include <span>
#include <utility>

#include "core/zu_crypto_utils.h"
#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/image_encoding.h"
#include "engine/object_template.h"
#include "engine/resources.h"
#include "engine/ui/texture2d.h"
#include "engine/web_url.h"
#include "kits/gallery/gallery.h"
#include "services/help/zu_help_component.h"
#include "services/zu_services_setting.h"
#include "tasks/main_thread_check.h"

namespace ZuHelp {

namespace {

using ZuFramework::ZuServicesSetting;

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "scheme://authority" of an address, in lower case; "" when it has none.
// The authority is everything up to the path, so a user part or a port
// makes another origin.
std::string OriginOf(std::string_view url) {
  const std::size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return {};
  const std::size_t end = url.find_first_of("/?#", sep + 3);
  const std::string_view origin = url.substr(0, end);
  // Nothing stands between "://" and the path, so there is no authority.
  if (origin.size() == sep + 3) return {};
  return Lower(origin);
}

// The open container's component, or null.
ZuHelpComponent* ComponentOf(const engine::Handle<engine::GameObject>& container) {
  engine::GameObject* object = container.Get();
  return object ? object->GetComponent<ZuHelpComponent>() : nullptr;
}

// The image at path as a JPEG data URL; none (with an error line) when the
// file is not an image the engine reads.
std::optional<std::string> PhotoDataUrl(const std::string& path) {
  std::shared_ptr<ui::Texture2D> texture =
      kits::gallery::Gallery().LoadImageAtPath(path, -1, false, true, false);
  engine::Console::Log("LoadImageAtPath path: " + path);
  if (!texture) {
    engine::Console::Error("Couldn't load texture from " + path);
    return std::nullopt;
  }
  const std::string jpeg = engine::EncodeJpeg(texture->width(), texture->height(), texture->rgba());
  std::string dataUrl =
      "data:image/jpg;base64," + ZuFramework::ZuCryptoUtils::Base64Encode(std::span(
                                     reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()));
  engine::Console::Log("ToBase64String");
  texture.reset();
  return dataUrl;
}

}  // namespace

// Creates the core on the first call. There is no lock, so the main thread rule is what keeps two
// from being made.
ZuHelpCore* ZuHelpCore::getInstance() {
  ZU_DCHECK_MAIN_THREAD();
  if (!sInstance) sInstance = std::make_unique<ZuHelpCore>();
  return sInstance.get();
}

void ZuHelpCore::ResetForTests() {
  if (sInstance) sInstance->CloseFAQ();
  sInstance.reset();
}

// May be called again: the new values count from the next ShowFAQ, while an open page keeps the
// address it was opened with.
void ZuHelpCore::Init(const std::string& gameCode, const std::string& gamePlatform, const std::string& env,
                      const std::string& language) {
  ZU_DCHECK_MAIN_THREAD();
  _gameCode = gameCode;
  _gamePlatform = gamePlatform;
  _env = env;
  _language = language;
  _inited = true;
}

std::string ZuHelpCore::BaseUrlOf(std::string_view env) {
  if (env == "1") return ZuServicesSetting::ValueOf(&ZuServicesSetting::ENV_HOST_TEST);
  if (env == "2") return ZuServicesSetting::ValueOf(&ZuServicesSetting::ENV_HOST_PRE);
  // Every other value, the empty text included, ends up at this host.
  return ZuServicesSetting::ValueOf(&ZuServicesSetting::ENV_HOST_PRO);
}

bool ZuHelpCore::IsScriptIdentifierPath(std::string_view name) {
  // True at the start of each dotted part, where a digit or another dot is refused. "app.onPhoto1"
  // passes; "1a", "a..b" and ".a" fail inside the loop.
  bool atStart = true;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '.') {
      if (atStart) return false;
      atStart = true;
      continue;
    }
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && !atStart)) return false;
    atStart = false;
  }
  // Still at a start here means empty text or a trailing dot, as in "a.".
  return !atStart;
}

std::string ZuHelpCore::GetFAQUrl(const std::optional<std::string>& uid,
                                  const std::optional<std::string>& userName,
                                  const std::optional<std::string>& avator) const {
  // A missing value keeps its parameter with empty text: uid "7" without a name gives
  // "?uid=7&name=".
  auto enc = [](const std::optional<std::string>& value) {
    return engine::FormUrlEncode(value.value_or(""));
  };
  return BaseUrlOf(_env) + "?uid=" + enc(uid) + "&name=" + enc(userName) + "&avatar=" + enc(avator) +
         "&game_code=" + enc(_gameCode) + "&game_platform=" + enc(_gamePlatform) + "&env=" + enc(_env) +
         "&language=" + enc(_language) + "&sdk_version=" + enc(std::string(sdkVersions)) +
         "&close_webview=true";
}

void ZuHelpCore::ShowFAQ(const std::optional<std::string>& uid, const std::optional<std::string>& userName,
                         const std::optional<std::string>& avator) {
  ZU_DCHECK_MAIN_THREAD();
  // Closing comes before the checks, so at most one container is open, and a call that fails below
  // leaves none.
  CloseFAQ();
  if (!_inited) {
    engine::Console::Log("ZuHelp not init");
    return;
  }
  const std::string url = GetFAQUrl(uid, userName, avator);
  engine::Console::Log("ZuHelp open:" + url);

  std::optional<std::string> text = engine::Resources::LoadText(ContainerResource);
  if (!text) {
    engine::Console::Error(std::string("ZuHelp: no resource ") + ContainerResource);
    return;
  }
  engine::GameObject* container = nullptr;
  try {
    container = engine::Instantiate(*engine::ObjectTemplate::FromJson(*text, ContainerResource), nullptr);
  } catch (const std::exception& e) {
    engine::Console::Error(std::string("ZuHelp: ") + e.what());
    return;
  }
  // Stored before the component is looked up, because CloseFAQ finds the container only through
  // this handle.
  containerObject = container;
  ZuHelpComponent* component = container->GetComponent<ZuHelpComponent>();
  if (component == nullptr) {
    engine::Console::Error(std::string("ZuHelp: ") + ContainerResource + " has no ZuHelpComponent");
    CloseFAQ();
    return;
  }
  // Recorded before the page loads, as requests are compared with it. Keeping it also means that a
  // later Init with another env does not cut off the page already open.
  pageOrigin_ = OriginOf(BaseUrlOf(_env));
  // The handler may run after the component is gone; a handle then gives null where a plain
  // pointer would dangle.
  engine::Handle<ZuHelpComponent> handle(component);
  component->ShowUrl(url, ZUHELP,
                     [handle](kits::webview::WebView& view, const kits::webview::WebViewMessage& message) {
                       OnPageRequest(handle, view, message);
                     });
  _isShowing = true;
}

void ZuHelpCore::OnPageRequest(const engine::Handle<ZuHelpComponent>& component, kits::webview::WebView& view,
                               const kits::webview::WebViewMessage& message) {
  // Only the open container's page is answered (a closed one's view lives
  // until the frame's end).
  ZuHelpCore* core = sInstance.get();
  // Reads sInstance directly, since getInstance would create a new core for a late request.
  if (core == nullptr || component.Get() == nullptr || ComponentOf(core->containerObject) != component.Get())
    return;
  // Only the incoming scheme is lowered, so ZUHELP itself has to be written in lower case.
  if (Lower(message.scheme) != ZUHELP) return;
  // Only the help site's own pages may ask; a page the player followed
  // elsewhere gets nothing.
  const std::string origin = OriginOf(view.Url());
  // The empty case is refused on its own: if the configured host had no "://", both origins would
  // be empty and would match.
  if (origin.empty() || origin != core->pageOrigin_) return;
  const std::string path = Lower(message.path);
  if (path == Lower("GetPhotoBase64Url")) {
    std::optional<std::string> callbackName;
    if (auto it = message.args.find("callback"); it != message.args.end()) {
      // The name is put into script evaluated in the page.
      if (!IsScriptIdentifierPath(it->second)) return;
      callbackName = it->second;
    }
    // The player may close the help centre while choosing, so the component is looked up again
    // when the photo arrives. A callback named onPhoto is run as
    // "onPhoto('data:image/jpg;base64,...');"; without a name the photo is dropped.
    core->GetPhotoBase64Url([component, callbackName](const std::string& dataUrl) {
      if (!callbackName) return;
      if (ZuHelpComponent* live = component.Get())
        live->CallWebViewFunc(*callbackName + "('" + dataUrl + "');");
    });
  } else if (path == Lower("CloseWebview")) {
    core->CloseFAQ();
  }
}

// The callback runs only with a finished data URL. If the gallery cannot be used, no path comes
// back or the image cannot be read, it is never called, so a waiting page hears nothing.
void ZuHelpCore::GetPhotoBase64Url(std::function<void(const std::string&)> callback) {
  ZU_DCHECK_MAIN_THREAD();
  kits::gallery::IGallery& gallery = kits::gallery::Gallery();
  if (!gallery.CanSelectMultipleMediaTypesFromGallery()) return;
  const kits::gallery::Permission permission = gallery.GetImageFromGallery(
      [callback = std::move(callback)](std::optional<std::string> path) {
        if (!path) return;
        engine::Console::Log("Media path: " + *path);
        std::optional<std::string> dataUrl = PhotoDataUrl(*path);
        if (dataUrl && callback) callback(*dataUrl);
      },
      "Select an image", "image/*");
  engine::Console::Log("Permission result: " + std::string(kits::gallery::ToString(permission)));
}

void ZuHelpCore::CloseFAQ() {
  ZU_DCHECK_MAIN_THREAD();
  engine::GameObject* container = containerObject.Get();
  if (container == nullptr) return;
  // The container lives on until the frame's end, so the web view is released first to stop script
  // calls from reaching it. Resetting the handle then makes OnPageRequest ignore the old page and
  // a second CloseFAQ return early.
  if (ZuHelpComponent* component = ComponentOf(containerObject)) component->ReleaseWebView();
  engine::Destroy(container);
  containerObject.Reset();
  _isShowing = false;
}

}  // namespace ZuHelp
