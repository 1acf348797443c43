#include "launch/asset_bundle_file_manifest.h"

namespace ZuFramework {

namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

std::size_t FieldCount(std::string_view line) {
  std::size_t count = 1;
  for (char c : line) count += c == AssetBundleFileInfo::PropertSeparator[0];
  return count;
}

// The record of one trimmed, non-blank line, or the reason it cannot be one.
AssetBundleFileInfo ReadLine(std::string_view line) {
  if (FieldCount(line) < 3) throw AssetBundleManifestError("fewer than three \"|\"-separated fields");
  const std::string_view name = line.substr(0, line.find(AssetBundleFileInfo::PropertSeparator[0]));
  if (!AssetBundleFileInfo::IsManifestFileName(name)) {
    throw AssetBundleManifestError("the file name \"" + std::string(name) +
                                   "\" is not a plain file name without \"-\"");
  }
  return AssetBundleFileInfo(line);
}

}  // namespace

const AssetBundleFileInfo* AssetBundleFileInfoDict::Find(std::string_view name) const {
  const auto found = index_.find(std::string(name));
  return found == index_.end() ? nullptr : &entries_[found->second].second;
}

void AssetBundleFileInfoDict::Set(const std::string& name, AssetBundleFileInfo info) {
  const auto [found, added] = index_.try_emplace(name, entries_.size());
  if (added) {
    entries_.emplace_back(name, std::move(info));
  } else {
    entries_[found->second].second = std::move(info);
  }
}

void AssetBundleFileInfoDict::Clear() {
  entries_.clear();
  index_.clear();
}

void AssetBundleFileManifest::Initialize(std::string_view text) {
  std::size_t lineNumber = 0;
  for (;;) {
    ++lineNumber;
    const auto end = text.find(LineEndings[0]);
    const std::string_view line = Trim(text.substr(0, end));
    if (!line.empty()) {
      AssetBundleFileInfo info;
      try {
        info = ReadLine(line);
      } catch (const AssetBundleManifestError& e) {
        throw AssetBundleManifestError("manifest line " + std::to_string(lineNumber) + ": " + e.what());
      }
      if (!info.Variant.empty()) VariantFileInfoDict.Set(info.SignedFileNameWithoutVariant, info);
      const std::string name = info.FileName;
      FileInfoDict.Set(name, std::move(info));
    }
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void AssetBundleFileManifest::Clear() {
  FileInfoDict.Clear();
  VariantFileInfoDict.Clear();
}

std::vector<std::string> AssetBundleFileManifest::GetAllSignedFileNameList() const {
  std::vector<std::string> names;
  names.reserve(FileInfoDict.size());
  for (const auto& [name, info] : FileInfoDict) names.push_back(info.SignedFileName);
  return names;
}

std::vector<std::string> AssetBundleFileManifest::GetSignedFileNameList(
    const std::vector<std::string>& fileNames) const {
  std::vector<std::string> names;
  for (const std::string& name : fileNames) {
    if (const AssetBundleFileInfo* info = FileInfoDict.Find(name)) names.push_back(info->SignedFileName);
  }
  return names;
}

std::vector<std::string> AssetBundleFileManifest::GetSignedFileNameList(const NameTest& test) const {
  std::vector<std::string> names;
  for (const auto& [name, info] : FileInfoDict) {
    if (test(info.FileName)) names.push_back(info.SignedFileName);
  }
  return names;
}

std::vector<std::string> AssetBundleFileManifest::GetFileNameList(const NameTest& test) const {
  std::vector<std::string> names;
  for (const auto& [name, info] : FileInfoDict) {
    if (test(info.FileName)) names.push_back(info.FileName);
  }
  return names;
}

}  // namespace ZuFramework
