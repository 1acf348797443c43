#include "engine/resources.h"

#include <algorithm>
#include <stdexcept>

#include "engine/application.h"
#include "engine/read_whole_file.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

fs::path CheckedRelative(std::string_view name) {
  if (name.empty()) throw std::invalid_argument("resource name is empty");
  if (name.find('\0') != std::string_view::npos)
    throw std::invalid_argument("resource name holds a NUL byte");
  fs::path relative(std::string(name), fs::path::generic_format);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
    throw std::invalid_argument("resource name " + std::string(name) + " is absolute");
  for (const auto& part : relative)
    if (part == "..")
      throw std::invalid_argument("resource name " + std::string(name) + " leads outside the resources");
  return relative.lexically_normal();
}

std::string ReadFile(const fs::path& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) throw std::runtime_error("cannot read resource file " + path.string());
  return std::move(*bytes);
}

}  // namespace

std::optional<fs::path> Resources::Find(std::string_view name) {
  const fs::path relative = CheckedRelative(name);
  const fs::path root = Application::resourcesPath();
  if (root.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path exact = root / relative;
  if (fs::is_regular_file(exact, ec)) return exact;
  const fs::path folder = exact.parent_path();
  const std::string stem = relative.filename().string();
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  std::vector<fs::path> candidates;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const fs::path& p = entry.path();
    if (p.stem().string() == stem && p.has_extension()) candidates.push_back(p);
  }
  if (candidates.empty()) return std::nullopt;
  std::sort(candidates.begin(), candidates.end());
  return candidates.front();
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  auto path = Find(name);
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name) {
  auto path = Find(name);
  if (!path) return std::nullopt;
  const std::string bytes = ReadFile(*path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
  auto text = LoadText(name);
  if (!text) return std::nullopt;
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("settings asset " + std::string(name) + " is not valid JSON: " + e.what());
  }
}

}  // namespace engine
