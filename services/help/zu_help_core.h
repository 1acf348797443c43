// ZuHelpCore: the in-game help and FAQ site in a web view. It builds the
// page address from the player's and the game's data, opens the container
// "ZuHelpContainer" from the resources, and answers the page's "zuhelp://"
// requests (a photo from the gallery, the close). One shared instance; the
// help site's bases are the ENV_HOST_* values of "ZuServicesSetting". Main
// thread only.
//
//   ZuHelp::ZuHelpCore* help = ZuHelp::ZuHelpCore::getInstance();
//   help->Init("game01", "android", "1", "en");
//   help->ShowFAQ("10001", "Ann", "");   // opens the page; ShowFAQ again replaces it
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "kits/webview/web_view.h"

namespace ZuHelp {

class ZuHelpComponent;

class ZuHelpCore {
 public:
  // Sent with every page request.
  static constexpr const char* sdkVersions = "1.3.0";
  // The URL scheme of the page's requests.
  static constexpr const char* ZUHELP = "zuhelp";
  // The container's object template in the resources.
  static constexpr const char* ContainerResource = "ZuHelpContainer";

  // The shared instance, made on first use.
  static ZuHelpCore* getInstance();

  // Stores the four values; a later call replaces them.
  void Init(const std::string& gameCode, const std::string& gamePlatform, const std::string& env,
            const std::string& language);
  // The page address; a missing value is sent empty.
  std::string GetFAQUrl(const std::optional<std::string>& uid, const std::optional<std::string>& userName,
                        const std::optional<std::string>& avator) const;
  // Closes an open page, then opens the page of this player (before Init
  // only the line "ZuHelp not init").
  void ShowFAQ(const std::optional<std::string>& uid, const std::optional<std::string>& userName,
               const std::optional<std::string>& avator);
  void CloseFAQ();
  // Changes the language of pages opened from now on.
  void UpdateSDKLanguage(const std::string& language) { _language = language; }
  std::string GetSDKVersion() const { return sdkVersions; }
  bool IsZuHelpShowing() const { return _isShowing; }
  // Lets the player pick an image and hands its JPEG data URL
  // ("data:image/jpg;base64,...") to callback; nothing when the picker cannot
  // offer a choice of media types or the pick is cancelled.
  void GetPhotoBase64Url(std::function<void(const std::string& dataUrl)> callback);

  // The help site's base of an environment code: "1" test, "2"
  // pre-production, anything else production.
  static std::string BaseUrlOf(std::string_view env);
  // Whether a page may name name as its reply function: dot-separated
  // identifiers of letters, digits, "_" and "$", none starting with a digit.
  static bool IsScriptIdentifierPath(std::string_view name);

  // Drops the shared instance (and closes its page); for tests.
  static void ResetForTests();

  std::string _gameCode;
  std::string _gamePlatform;
  std::string _env;
  std::string _language;
  bool _isShowing = false;
  bool _inited = false;
  engine::Handle<engine::GameObject> containerObject;

 private:
  // A request of the page shown in the container's web view.
  static void OnPageRequest(const engine::Handle<ZuHelpComponent>& component, kits::webview::WebView& view,
                            const kits::webview::WebViewMessage& message);

  // The scheme and host of the help site the open page came from.
  std::string pageOrigin_;

  static inline std::unique_ptr<ZuHelpCore> sInstance;
};

}  // namespace ZuHelp
