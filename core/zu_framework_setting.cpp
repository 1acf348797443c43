#include "core/zu_framework_setting.h"

#include <stdexcept>

namespace ZuFramework {

namespace {

ZuVector2 PairOf(const std::optional<std::vector<int>>& list, const char* name) {
  if (!list || list->size() < 2)
    throw std::invalid_argument(std::string("ZuFrameworkSetting.") + name + " needs a width and a height");
  return {static_cast<float>((*list)[0]), static_cast<float>((*list)[1])};
}

void Expand(std::optional<std::string>& text) {
  text = ZuSettings::ProcessPathPlaceHolder(text);
}

void Expand(std::optional<std::vector<std::string>>& list) {
  if (!list) return;
  for (auto& entry : *list) entry = ZuSettings::ProcessPathPlaceHolder(entry).value_or(std::string());
}

}  // namespace

void ZuFrameworkSetting::PostDeserialize() {
  _DesignResolution = PairOf(designResolution, "designResolution");
  _FullScreenTargetResolution = PairOf(fullScreenTargetResolution, "fullScreenTargetResolution");

  Expand(generatedProtobufBinPath);
  Expand(generatedLuaWrapPath);
  Expand(generatedLuaAnnotationPath);
  Expand(generatedLuaConfigPath);
  Expand(protobufRepositoryPaths);
  Expand(audioFilePaths);
  if (protobufGeneratedPathsDict && !protobufGeneratedPathsDict->empty()) {
    ZuTextMap expanded;
    for (const auto& [key, value] : *protobufGeneratedPathsDict)
      expanded[key] = ZuSettings::ProcessPathPlaceHolder(value).value_or(std::string());
    protobufGeneratedPathsDict = std::move(expanded);
  }
  Expand(templatesRootPath);
  Expand(generatedConfigYamlPath);
  Expand(generatedSettingsMenuSourceFilePath);
  Expand(luaDir);
  Expand(luaBindingHomeDir);
  Expand(zuLuaDir);
  Expand(excelConfigDir);
  Expand(updateLanguageShellPath);
}

void ZuPlayerSettingAndroid::PostDeserialize() {
  Expand(keystorePath);
}

}  // namespace ZuFramework
