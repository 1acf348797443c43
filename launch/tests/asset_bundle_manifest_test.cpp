// The build record, manifest lines and whole manifests, as strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/download_cache.h"
#include "launch/asset_bundle_build_info.h"
#include "launch/asset_bundle_file_info.h"
#include "launch/asset_bundle_file_manifest.h"

namespace ZuFramework {
namespace {

constexpr const char* kHashA = "00112233445566778899aabbccddeeff";  // sign 445566778899aabb
constexpr const char* kHashB = "ffeeddccbbaa99887766554433221100";  // sign bbaa998877665544

std::vector<std::string> Names(const AssetBundleFileInfoDict& dict) {
  std::vector<std::string> names;
  for (const auto& [name, info] : dict) names.push_back(name);
  return names;
}

TEST(AssetBundleManifestTest, LineEndingsAndBlankLinesReadTheSame) {
  const std::string lines[] = {
      std::string("ui|") + kHashA + "|10\ncommon|" + kHashB + "|20\n",
      std::string("ui|") + kHashA + "|10\r\ncommon|" + kHashB + "|20\r\n",
      std::string("\n  ui|") + kHashA + "|10  \r\n\r\n\t\ncommon|" + kHashB + "|20",
  };
  for (const std::string& text : lines) {
    SCOPED_TRACE(text);
    AssetBundleFileManifest manifest(text);
    EXPECT_EQ(Names(manifest.FileInfoDict), (std::vector<std::string>{"ui", "common"}));
    ASSERT_NE(manifest.FileInfoDict.Find("common"), nullptr);
    EXPECT_EQ(manifest.FileInfoDict.Find("common")->Size, 20u);
    EXPECT_EQ(manifest.FileInfoDict.Find("ui")->Hash128, kHashA);
  }
}

TEST(AssetBundleManifestTest, DuplicateNameTakesLaterValuesAtFirstPosition) {
  AssetBundleFileManifest manifest(std::string("a|") + kHashA + "|1\nb|" + kHashA + "|2\na|" + kHashB +
                                   "|3\n");
  EXPECT_EQ(Names(manifest.FileInfoDict), (std::vector<std::string>{"a", "b"}));
  const AssetBundleFileInfo* a = manifest.FileInfoDict.Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Hash128, kHashB);
  EXPECT_EQ(a->Size, 3u);
  EXPECT_EQ(a->SignedFileName, "a-bbaa998877665544");
  // Initialize adds without clearing: a second text updates in place.
  manifest.Initialize(std::string("c|") + kHashA + "|4\nb|" + kHashB + "|5");
  EXPECT_EQ(Names(manifest.FileInfoDict), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(manifest.FileInfoDict.Find("b")->Size, 5u);
}

TEST(AssetBundleManifestTest, SignsOfFullAndShortHashes) {
  struct Case {
    const char* hash;
    bool fromLine;
    const char* stored;
    const char* sign;
  };
  const Case cases[] = {
      {kHashA, true, kHashA, "445566778899aabb"},
      {kHashA, false, kHashA, "445566778899aabb"},
      {"0123456789abcdef", false, "000000000123456789abcdef00000000", "0123456789abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    const AssetBundleFileInfo info = c.fromLine ? AssetBundleFileInfo(std::string("ui|") + c.hash + "|42")
                                                : AssetBundleFileInfo("ui", c.hash, 42);
    EXPECT_EQ(info.Hash128, c.stored);
    EXPECT_EQ(info.Sign, c.sign);
    EXPECT_EQ(info.ToString(), std::string("ui|") + c.stored + "|42");
    // The widened hash is a valid engine hash with the same digits.
    EXPECT_EQ(engine::Hash128::Parse(info.Hash128).ToString(), c.stored);
  }
}

TEST(AssetBundleManifestTest, VariantNamesAndPlainNames) {
  AssetBundleFileManifest manifest(std::string("art_variants_ui.hd|") + kHashA + "|1\nui|" + kHashB + "|2\n");
  const AssetBundleFileInfo* variant = manifest.FileInfoDict.Find("art_variants_ui.hd");
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->Variant, "hd");
  EXPECT_EQ(variant->SignedFileName, "art_variants_ui-445566778899aabb.hd");
  EXPECT_EQ(variant->SignedFileNameWithoutVariant, "art_variants_ui-445566778899aabb");
  EXPECT_EQ(Names(manifest.VariantFileInfoDict),
            (std::vector<std::string>{"art_variants_ui-445566778899aabb"}));
  EXPECT_EQ(manifest.VariantFileInfoDict.Find("art_variants_ui-445566778899aabb")->FileName,
            "art_variants_ui.hd");

  const AssetBundleFileInfo* plain = manifest.FileInfoDict.Find("ui");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Variant, "");
  EXPECT_EQ(plain->SignedFileName, plain->SignedFileNameWithoutVariant);
  EXPECT_FALSE(manifest.VariantFileInfoDict.Contains("ui-bbaa998877665544"));
}

TEST(AssetBundleManifestTest, SignAndUnsignRoundTrips) {
  struct Case {
    const char* name;
    const char* sign;
    const char* signedName;
    const char* unsignedName;
  };
  const Case cases[] = {
      {"ui", "0123456789abcdef", "ui-0123456789abcdef", "ui"},
      {"files.txt", "0123456789abcdef", "files-0123456789abcdef.txt", "files.txt"},
      {"art_variants_ui.hd", "89ab", "art_variants_ui-89ab.hd", "art_variants_ui.hd"},
      // A folder part is not kept.
      {"Bundles/ui.hd", "89ab", "ui-89ab.hd", "ui.hd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AssetBundleFileInfo::GetSignedFileName(c.name, c.sign), c.signedName);
    EXPECT_EQ(AssetBundleFileInfo::GetUnsignedFileName(c.signedName), c.unsignedName);
  }
  EXPECT_EQ(AssetBundleFileInfo::GetUnsignedFileName("plain.txt"), "plain.txt");
}

TEST(AssetBundleManifestTest, BuildRecordFieldCounts) {
  struct Case {
    const char* text;
    bool complete;
    const char* stamp;
    const char* sign;
    const char* remoteSign;
  };
  const Case cases[] = {
      {"20260101|aaaa|bbbb", true, "20260101", "aaaa", "bbbb"},
      {"20260101|aaaa|bbbb|extra", true, "20260101", "aaaa", "bbbb"},
      {"20260101|aaaa", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AssetBundleBuildInfo info(c.text);
    EXPECT_EQ(info.IsComplete(), c.complete);
    EXPECT_EQ(info.TimeStamp, c.stamp);
    EXPECT_EQ(info.ConfigSign, c.sign);
    EXPECT_EQ(info.RemoteConfigSign, c.remoteSign);
  }
  EXPECT_EQ(AssetBundleBuildInfo("t", "a", "b").ToString(), "t|a|b");
  EXPECT_EQ(AssetBundleBuildInfo(AssetBundleBuildInfo("t", "a", "b").ToString()).RemoteConfigSign, "b");
}

TEST(AssetBundleManifestTest, MalformedLinesStopReadingAndKeepTheEntriesBefore) {
  const std::string good = std::string("first|") + kHashA + "|1\n";
  struct Case {
    std::string line;
    const char* reason;
  };
  const Case cases[] = {
      {"second|" + std::string(kHashB), "fewer than three"},
      {"second", "fewer than three"},
      {"second|" + std::string(kHashB) + "|-1", "size"},
      {"second|" + std::string(kHashB) + "|12x", "size"},
      {"second|" + std::string(kHashB) + "|", "size"},
      {"second|" + std::string(kHashB) + "|18446744073709551616", "size"},
      {"second|0123456789abcdef|1", "hash"},
      {"|" + std::string(kHashB) + "|1", "file name"},
      {".|" + std::string(kHashB) + "|1", "file name"},
      {"..|" + std::string(kHashB) + "|1", "file name"},
      {"a/b|" + std::string(kHashB) + "|1", "file name"},
      {"a\\b|" + std::string(kHashB) + "|1", "file name"},
      {"a\x01"
       "b|" +
           std::string(kHashB) + "|1",
       "file name"},
      {"game-ui|" + std::string(kHashB) + "|1", "file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AssetBundleFileManifest manifest;
    try {
      manifest.Initialize(good + c.line + "\nthird|" + kHashA + "|3\n");
      ADD_FAILURE() << "read without an error";
    } catch (const AssetBundleManifestError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("line 2"), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(Names(manifest.FileInfoDict), (std::vector<std::string>{"first"}));
  }
  // The largest 64-bit size reads.
  AssetBundleFileManifest big(std::string("big|") + kHashA + "|18446744073709551615");
  EXPECT_EQ(big.FileInfoDict.Find("big")->Size, 18446744073709551615ull);
}

TEST(AssetBundleManifestTest, NameListsKeepTheirOrders) {
  AssetBundleFileManifest manifest(std::string("lua_a|") + kHashA + "|1\nui|" + kHashB + "|2\nlua_b|" +
                                   kHashB + "|3\n");
  EXPECT_EQ(
      manifest.GetSignedFileNameList({"lua_b", "missing", "ui", "lua_a"}),
      (std::vector<std::string>{"lua_b-bbaa998877665544", "ui-bbaa998877665544", "lua_a-445566778899aabb"}));
  EXPECT_EQ(
      manifest.GetAllSignedFileNameList(),
      (std::vector<std::string>{"lua_a-445566778899aabb", "ui-bbaa998877665544", "lua_b-bbaa998877665544"}));
  const auto isLua = [](const std::string& name) { return name.starts_with("lua_"); };
  EXPECT_EQ(manifest.GetFileNameList(isLua), (std::vector<std::string>{"lua_a", "lua_b"}));
  EXPECT_EQ(manifest.GetSignedFileNameList(isLua),
            (std::vector<std::string>{"lua_a-445566778899aabb", "lua_b-bbaa998877665544"}));
}

}  // namespace
}  // namespace ZuFramework
