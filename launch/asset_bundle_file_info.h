// AssetBundleFileInfo: one manifest line "<file name>|<hash>|<size>" and the
// names derived from it, above all the signed name "<base>-<sign><.ext>"
// under which the file is stored on the server and on the device.
//
//   AssetBundleFileInfo info("ui.hd|00112233445566778899aabbccddeeff|42");
//   info.SignedFileName;                                 // "ui-8899aabbccddeeff.hd"
//   AssetBundleFileInfo::GetUnsignedFileName("ui-8899aabbccddeeff.hd");   // "ui.hd"
//
// The sign is characters 8 to 23 of the 32-character hash; a 16-character
// hash given to the value constructor is widened with eight "0" on each side.
// Pure string work: no files, no engine.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ZuFramework {

// A manifest text or line that cannot be read; the message says where and why.
class AssetBundleManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetBundleFileInfo {
 public:
  static constexpr const char* FileNameSplit = "-";
  static constexpr const char* VariantSplit = ".";
  static constexpr const char* PropertSeparator = "|";

  AssetBundleFileInfo() = default;
  // Widens a 16-character hash to 32, then Initialize.
  AssetBundleFileInfo(std::string fileName, std::string hash, std::uint64_t size);
  // One manifest line (not widened). Fewer than three fields set nothing
  // (FileName stays empty); a size that is no unsigned 64-bit decimal or a
  // hash shorter than 24 characters is an AssetBundleManifestError.
  explicit AssetBundleFileInfo(std::string_view line);

  void Initialize(std::string fileName, std::string hash, std::uint64_t size);

  // "<base>-<sign><.ext>": the base name drops any folder part and the last
  // extension; a name without extension gives "<base>-<sign>".
  static std::string GetSignedFileName(std::string_view fileName, std::string_view sign);
  // The base name up to its first "-", then the extension.
  static std::string GetUnsignedFileName(std::string_view signedFileName);
  // A name a manifest may give: not empty, not "." or "..", no "/" or "\",
  // no control character and no "-" (which the unsigning would cut).
  static bool IsManifestFileName(std::string_view fileName);

  // FileName|Hash128|Size, the manifest line form.
  std::string ToString() const;

  std::string FileName;
  std::string Hash128;
  std::string Sign;
  std::uint64_t Size = 0;
  std::string Variant;
  std::string SignedFileName;
  std::string SignedFileNameWithoutVariant;
};

}  // namespace ZuFramework
