// Resources built into the content: text and byte files, and typed settings
// assets, found by name in the resources folder (Application::resourcesPath(),
// by default "Resources" in the content folder).
//
//   std::optional<std::string> yaml = engine::Resources::LoadText("active_config");   // active_config.yaml
//   auto settings = engine::Resources::LoadSettings<GameSettingsAsset>("GameSettings");
//
// A name is a path below the folder with "/" between levels, usually without
// its extension: "Config/list" finds "Config/list" or else the first
// "Config/list.<ext>" in name order. Names that are empty, absolute or lead
// outside the folder are refused with std::invalid_argument; a missing
// resource is nullopt (nullptr for settings). Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
 public:
  static std::optional<std::filesystem::path> Find(std::string_view name);
  static std::optional<std::string> LoadText(std::string_view name);
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);

  // A settings asset is a JSON object. Text that is not JSON is a
  // std::runtime_error naming the resource.
  static std::optional<nlohmann::json> LoadJson(std::string_view name);

  // The asset read into a new T through from_json(const nlohmann::json&, T&)
  // (found by argument-dependent lookup, as nlohmann does). Content that does
  // not fit T is a std::runtime_error naming the resource.
  template <class T>
  static std::shared_ptr<T> LoadSettings(std::string_view name) {
    auto json = LoadJson(name);
    if (!json) return nullptr;
    auto out = std::make_shared<T>();
    try {
      from_json(*json, *out);
    } catch (const nlohmann::json::exception& e) {
      throw std::runtime_error("settings asset " + std::string(name) + " does not fit its type: " + e.what());
    }
    return out;
  }
};

}  // namespace engine
