#include "launch/asset_bundle_file_info.h"

#include <charconv>
#include <vector>

namespace ZuFramework {

namespace {

constexpr std::size_t kSignOffset = 8;
constexpr std::size_t kSignLength = 16;
constexpr std::size_t kHashLength = 32;

std::vector<std::string_view> SplitAll(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// The name without any folder part.
std::string_view LastSegment(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Splits a folder-less name at its last "." into base and extension (with its dot).
std::pair<std::string_view, std::string_view> BaseAndExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string SignOf(const std::string& hash) {
  return hash.size() >= kSignOffset ? hash.substr(kSignOffset, kSignLength) : std::string();
}

}  // namespace

AssetBundleFileInfo::AssetBundleFileInfo(std::string fileName, std::string hash, std::uint64_t size) {
  if (hash.size() == kSignLength) hash = std::string(kSignOffset, '0') + hash + std::string(kSignOffset, '0');
  Initialize(std::move(fileName), std::move(hash), size);
}

AssetBundleFileInfo::AssetBundleFileInfo(std::string_view line) {
  const std::vector<std::string_view> fields = SplitAll(line, PropertSeparator[0]);
  if (fields.size() < 3) return;
  const std::string_view sizeText = fields[2];
  std::uint64_t size = 0;
  const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (sizeText.empty() || ec != std::errc() || end != sizeText.data() + sizeText.size()) {
    throw AssetBundleManifestError("the size \"" + std::string(sizeText) +
                                   "\" is not an unsigned 64-bit decimal number");
  }
  if (fields[1].size() < kSignOffset + kSignLength) {
    throw AssetBundleManifestError("the hash \"" + std::string(fields[1]) + "\" is shorter than " +
                                   std::to_string(kSignOffset + kSignLength) + " characters");
  }
  Initialize(std::string(fields[0]), std::string(fields[1]), size);
}

void AssetBundleFileInfo::Initialize(std::string fileName, std::string hash, std::uint64_t size) {
  FileName = std::move(fileName);
  Hash128 = std::move(hash);
  Size = size;
  Sign = SignOf(Hash128);
  SignedFileName = GetSignedFileName(FileName, Sign);
  if (FileName.find(VariantSplit[0]) != std::string::npos) {
    const std::vector<std::string_view> pieces = SplitAll(FileName, VariantSplit[0]);
    SignedFileNameWithoutVariant = GetSignedFileName(pieces[0], Sign);
    Variant = std::string(pieces[1]);
  } else {
    SignedFileNameWithoutVariant = SignedFileName;
  }
}

std::string AssetBundleFileInfo::GetSignedFileName(std::string_view fileName, std::string_view sign) {
  const auto [base, extension] = BaseAndExtension(LastSegment(fileName));
  std::string out(base);
  out += FileNameSplit;
  out += sign;
  out += extension;
  return out;
}

std::string AssetBundleFileInfo::GetUnsignedFileName(std::string_view signedFileName) {
  const auto [base, extension] = BaseAndExtension(LastSegment(signedFileName));
  std::string out(base.substr(0, base.find(FileNameSplit[0])));
  out += extension;
  return out;
}

bool AssetBundleFileInfo::IsManifestFileName(std::string_view fileName) {
  if (fileName.empty() || fileName == "." || fileName == "..") return false;
  for (unsigned char c : fileName) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == FileNameSplit[0]) return false;
  }
  return true;
}

std::string AssetBundleFileInfo::ToString() const {
  return FileName + PropertSeparator + Hash128 + PropertSeparator + std::to_string(Size);
}

}  // namespace ZuFramework
