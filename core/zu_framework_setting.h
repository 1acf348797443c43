// The framework's own settings sections.
//
//   auto s = ZuContext::Resolve<ZuFrameworkSetting>();
//   if (s->plugins && contains(*s->plugins, "Wox")) { ... }
//   float w = s->DesignResolution().x;
//
// ZuPlayerSettingAndroid holds packaging values (the signing key store and
// its passwords); nothing at run time reads it, and its passwords belong in
// the build machine's document only, never in one that ships.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/zu_fields.h"
#include "core/zu_settings.h"

namespace ZuFramework {

struct ZuVector2 {
  float x = 0;
  float y = 0;
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("x", &ZuVector2::x), ZuFieldOf("y", &ZuVector2::y));
  }
};

// A view layer offered for view descriptors.
struct ZuViewLayerPair {
  std::optional<std::string> Text;
  std::optional<std::string> Value;
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("Text", &ZuViewLayerPair::Text),
                           ZuFieldOf("Value", &ZuViewLayerPair::Value));
  }
};

class ZuFrameworkSetting : public IZuSetting, public IZuPostDeserialized {
 public:
  using Text = std::optional<std::string>;
  using TextList = std::optional<std::vector<std::string>>;

  Text assetsLayoutType;
  Text viewScriptLayoutType;
  Text generatedProtobufBinPath;
  Text generatedLuaAnnotationPath;
  Text generatedLuaInjectionPath;
  Text generatedLuaConfigPath;
  Text generatedLuaWrapPath;
  Text generatedConfigYamlPath;
  Text generatedSettingsMenuSourceFilePath;
  TextList protobufRepositoryPaths;
  TextList protobufIgnoreFilePatterns;
  std::optional<ZuTextMap> protobufGeneratedPathsDict;
  TextList audioFilePaths;
  Text templatesRootPath;
  bool openLuaSocket = false;
  bool openLuaDebugger = false;
  Text luaDir;
  Text luaBindingHomeDir;
  Text zuLuaDir;
  Text excelConfigDir;
  Text copyConfigDir;
  TextList plugins;
  std::optional<std::vector<ZuViewLayerPair>> viewLayers = std::vector<ZuViewLayerPair>{
      {"Scene", "Scene"}, {"Full Screen", "FullScreen"}, {"Popup", "Popup"}, {"Top", "Top"}};
  Text languageRootPath;
  Text updateLanguageShellPath;
  std::optional<ZuTextMap> gameConfigGetURL;
  bool disableConfigUpdateOnBuild = false;
  std::optional<std::vector<int>> designResolution;
  std::optional<std::vector<int>> fullScreenTargetResolution;

  // Set by PostDeserialize from the two resolution lists.
  ZuVector2 DesignResolution() const { return _DesignResolution; }
  ZuVector2 FullScreenTargetResolution() const { return _FullScreenTargetResolution; }

  // Fails (std::invalid_argument) when either resolution list is missing or
  // has fewer than two entries; then expands the path placeholders.
  void PostDeserialize() override;

  static auto ZuFields() {
    using S = ZuFrameworkSetting;
    return std::make_tuple(
        ZuFieldOf("assetsLayoutType", &S::assetsLayoutType),
        ZuFieldOf("viewScriptLayoutType", &S::viewScriptLayoutType),
        ZuFieldOf("generatedProtobufBinPath", &S::generatedProtobufBinPath),
        ZuFieldOf("generatedLuaAnnotationPath", &S::generatedLuaAnnotationPath),
        ZuFieldOf("generatedLuaInjectionPath", &S::generatedLuaInjectionPath),
        ZuFieldOf("generatedLuaConfigPath", &S::generatedLuaConfigPath),
        ZuFieldOf("generatedLuaWrapPath", &S::generatedLuaWrapPath),
        ZuFieldOf("generatedConfigYamlPath", &S::generatedConfigYamlPath),
        ZuFieldOf("generatedSettingsMenuSourceFilePath", &S::generatedSettingsMenuSourceFilePath),
        ZuFieldOf("protobufRepositoryPaths", &S::protobufRepositoryPaths),
        ZuFieldOf("protobufIgnoreFilePatterns", &S::protobufIgnoreFilePatterns),
        ZuFieldOf("protobufGeneratedPathsDict", &S::protobufGeneratedPathsDict),
        ZuFieldOf("audioFilePaths", &S::audioFilePaths),
        ZuFieldOf("templatesRootPath", &S::templatesRootPath), ZuFieldOf("openLuaSocket", &S::openLuaSocket),
        ZuFieldOf("openLuaDebugger", &S::openLuaDebugger), ZuFieldOf("luaDir", &S::luaDir),
        ZuFieldOf("luaBindingHomeDir", &S::luaBindingHomeDir), ZuFieldOf("zuLuaDir", &S::zuLuaDir),
        ZuFieldOf("excelConfigDir", &S::excelConfigDir), ZuFieldOf("copyConfigDir", &S::copyConfigDir),
        ZuFieldOf("plugins", &S::plugins), ZuFieldOf("viewLayers", &S::viewLayers),
        ZuFieldOf("languageRootPath", &S::languageRootPath),
        ZuFieldOf("updateLanguageShellPath", &S::updateLanguageShellPath),
        ZuFieldOf("gameConfigGetURL", &S::gameConfigGetURL),
        ZuFieldOf("disableConfigUpdateOnBuild", &S::disableConfigUpdateOnBuild),
        ZuFieldOf("designResolution", &S::designResolution),
        ZuFieldOf("fullScreenTargetResolution", &S::fullScreenTargetResolution),
        ZuDerivedFieldOf("DesignResolution", &S::_DesignResolution),
        ZuDerivedFieldOf("FullScreenTargetResolution", &S::_FullScreenTargetResolution));
  }

 private:
  ZuVector2 _DesignResolution;
  ZuVector2 _FullScreenTargetResolution;
};

class ZuPlayerSettingAndroid : public IZuSetting, public IZuPostDeserialized {
 public:
  std::optional<std::string> packageId;
  std::optional<std::string> keystorePath;
  std::optional<std::string> keystorePass;  // secret: never logged
  std::optional<std::string> keyAliasName;
  std::optional<std::string> keyAliasPass;  // secret: never logged

  // Expands the placeholders of keystorePath.
  void PostDeserialize() override;

  static auto ZuFields() {
    using S = ZuPlayerSettingAndroid;
    return std::make_tuple(ZuFieldOf("packageId", &S::packageId), ZuFieldOf("keystorePath", &S::keystorePath),
                           ZuFieldOf("keystorePass", &S::keystorePass),
                           ZuFieldOf("keyAliasName", &S::keyAliasName),
                           ZuFieldOf("keyAliasPass", &S::keyAliasPass));
  }
};

}  // namespace ZuFramework
