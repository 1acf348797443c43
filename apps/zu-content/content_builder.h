// The content build: turns a content source folder into a built-in content
// folder (what zu-client --content runs) or into a content server's folder.
//
//   zucontent::ContentOptions options{source, out};
//   zucontent::BuildContent(options);     // throws zucontent::ContentError naming what is wrong
//   zucontent::BuildServeTree(options);
//
// Source layout: lua/ (scripts by module path), resources/ (text resources),
// config/ (configuration files), assets/ (the asset package's other assets by
// asset path), bundles/<bundle name>/ (each bundle's assets)
// with an optional bundles/<bundle name>.deps (direct dependencies, one a
// line). Output layouts are in docs/formats.md.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "launch/zu_launch_setting.h"

namespace zucontent {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ContentOptions {
  std::filesystem::path source;
  std::filesystem::path out;
  // The binding layer's own scripts, put under the content's lua root.
  std::filesystem::path luaScripts = DefaultLuaScriptsFolder();
  // The platform folder of the server tree's patch root.
  std::string platformFolder = "Android";
  // The build record's time stamp; empty: the current UTC time.
  std::string timeStamp;

  static std::filesystem::path DefaultLuaScriptsFolder();
};

// What a build wrote, for the caller's summary.
struct ContentSummary {
  std::size_t scripts = 0;
  std::size_t assets = 0;  // the package's other assets
  std::size_t resources = 0;
  std::size_t configs = 0;
  std::size_t bundles = 0;
  std::vector<std::string> notes;  // lines worth showing (scripts of the source that replace the binding's)
};

// The content server's path of the asset package's download root: the one
// the launch asks for, without its leading and trailing "/".
inline constexpr std::string_view kAssetPackageServerPath = [] {
  std::string_view path = ZuFramework::ZuLaunchSetting::kAssetPackagePath;
  path.remove_prefix(1);
  path.remove_suffix(1);
  return path;
}();

ContentSummary BuildContent(const ContentOptions& options);
ContentSummary BuildServeTree(const ContentOptions& options);

}  // namespace zucontent
