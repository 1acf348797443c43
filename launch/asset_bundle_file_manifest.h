// AssetBundleFileManifest: a whole manifest text, one AssetBundleFileInfo a
// line, held by file name in the order the names first appeared, and, for the
// variant bundles, by signed name without the variant suffix.
//
//   AssetBundleFileManifest manifest(text);       // AssetBundleManifestError on a bad line
//   if (const AssetBundleFileInfo* ui = manifest.FileInfoDict.Find("ui")) Use(ui->SignedFileName);
//   auto lua = manifest.GetFileNameList([](const std::string& n) { return n.starts_with("lua_"); });
//
// Pure string work: no files, no engine. The manifest owns its records;
// callers read them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "launch/asset_bundle_file_info.h"

namespace ZuFramework {

// A map from name to record that iterates in first-insertion order; setting
// a name again replaces the record and keeps its place.
class AssetBundleFileInfoDict {
 public:
  using Entry = std::pair<std::string, AssetBundleFileInfo>;

  const AssetBundleFileInfo* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  void Set(const std::string& name, AssetBundleFileInfo info);
  void Clear();
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

class AssetBundleFileManifest {
 public:
  static constexpr const char* LineEndings = "\n";
  using NameTest = std::function<bool(const std::string&)>;

  AssetBundleFileManifest() = default;
  explicit AssetBundleFileManifest(std::string_view text) { Initialize(text); }

  // Adds the text's lines (blank ones skipped, each trimmed, "\r\n" as "\n")
  // to both maps without clearing them. A malformed line stops the reading
  // with an AssetBundleManifestError naming its line; the lines before it stay.
  void Initialize(std::string_view text);
  // Empties both maps (a reload clears first).
  void Clear();

  std::vector<std::string> GetAllSignedFileNameList() const;
  // The signed names of the given names that have an entry, in the given order.
  std::vector<std::string> GetSignedFileNameList(const std::vector<std::string>& fileNames) const;
  std::vector<std::string> GetSignedFileNameList(const NameTest& test) const;
  std::vector<std::string> GetFileNameList(const NameTest& test) const;

  // By FileName; one entry per distinct name.
  AssetBundleFileInfoDict FileInfoDict;
  // By SignedFileNameWithoutVariant, the entries with a Variant only.
  AssetBundleFileInfoDict VariantFileInfoDict;
};

}  // namespace ZuFramework
