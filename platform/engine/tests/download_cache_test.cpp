#include "engine/download_cache.h"

#include <gtest/gtest.h>

#include "engine/console.h"
#include "engine/web_request.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wait.h"

namespace engine {
namespace {

using fixtures::ContentServer;
namespace fs = std::filesystem;

const Hash128 kHashA = Hash128::Parse("0123456789abcdef0123456789abcdef");
const Hash128 kHashB = Hash128::Parse("fedcba9876543210fedcba9876543210");

bool WaitDone(const WebRequest& request) {
  return fixtures::WaitFor([&] { return request.isDone(); });
}

// The shared cache pointed at a temporary folder, and a server with one bundle.
class DownloadCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    DownloadCache::Shared().SetFolders({cacheRoot_.path() / "first", cacheRoot_.path() / "second"});
    content_ = fixtures::PatternBytes(30000, 7);
    fixtures::WriteFile(serverRoot_.path() / "bundles/ui-0011223344556677.hd", content_);
  }
  void TearDown() override {
    server_.Stop();
    DownloadCache::ResetShared();
  }

  WebRequest Fetch(const Hash128& hash, std::uint32_t crc = 0) {
    auto request = WebRequest::GetAssetBundle(server_.Url(kPath), hash, crc);
    request.Send();
    EXPECT_TRUE(WaitDone(request));
    return request;
  }

  static constexpr const char* kPath = "/bundles/ui-0011223344556677.hd";
  static constexpr const char* kName = "ui-0011223344556677";
  fixtures::TempFolder cacheRoot_;
  fixtures::TempFolder serverRoot_;
  ContentServer server_{serverRoot_.path()};
  std::string content_;
};

TEST_F(DownloadCacheTest, SecondFetchWithTheSameHashMakesNoRequest) {
  auto first = Fetch(kHashA);
  EXPECT_EQ(first.error(), "");
  EXPECT_EQ(first.data(), content_);
  auto second = Fetch(kHashA);
  EXPECT_EQ(second.error(), "");
  EXPECT_EQ(second.data(), content_);
  EXPECT_EQ(server_.Hits(kPath), 1);
  EXPECT_TRUE(fs::is_regular_file(cacheRoot_.path() / "first" / kName / kHashA.ToString() / "__data"));
}

TEST_F(DownloadCacheTest, AnotherHashFetchesAgain) {
  Fetch(kHashA);
  auto other = Fetch(kHashB);
  EXPECT_EQ(other.error(), "");
  EXPECT_EQ(other.data(), content_);
  EXPECT_EQ(server_.Hits(kPath), 2);
}

TEST_F(DownloadCacheTest, FetchWithoutHashAlwaysFetchesAndStoresNothing) {
  for (int i = 0; i < 2; ++i) {
    auto request = WebRequest::GetAssetBundle(server_.Url(kPath));
    request.Send();
    ASSERT_TRUE(WaitDone(request));
    EXPECT_EQ(request.data(), content_);
  }
  Fetch(Hash128());  // the zero hash is no version either
  EXPECT_EQ(server_.Hits(kPath), 3);
  EXPECT_FALSE(fs::exists(cacheRoot_.path() / "first" / kName));
}

TEST_F(DownloadCacheTest, ClearingANameRemovesEveryVersion) {
  Fetch(kHashA);
  Fetch(kHashB);
  ASSERT_TRUE(fs::is_directory(cacheRoot_.path() / "first" / kName));
  EXPECT_TRUE(DownloadCache::Shared().ClearAllCachedVersions(kName));
  EXPECT_FALSE(fs::exists(cacheRoot_.path() / "first" / kName));
  EXPECT_FALSE(DownloadCache::Shared().Read(kName, kHashA).has_value());
  EXPECT_FALSE(DownloadCache::Shared().Read(kName, kHashB).has_value());
  Fetch(kHashA);
  EXPECT_EQ(server_.Hits(kPath), 3);
}

TEST_F(DownloadCacheTest, ClearingRefusesNamesThatLeaveTheFolder) {
  fixtures::WriteFile(cacheRoot_.path() / "keep.txt", "x");
  for (const char* name : {"", ".", "..", "../first", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DownloadCache::Shared().ClearAllCachedVersions(name));
  }
  EXPECT_TRUE(fs::exists(cacheRoot_.path() / "keep.txt"));
}

TEST_F(DownloadCacheTest, EveryFolderIsListedAndSearched) {
  const auto folders = DownloadCache::Shared().GetAllCachePaths();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], cacheRoot_.path() / "first");
  EXPECT_EQ(folders[1], cacheRoot_.path() / "second");
  // A version present only in the second folder is a hit.
  fixtures::WriteFile(cacheRoot_.path() / "second" / kName / kHashB.ToString() / "__data", "older copy");
  auto request = Fetch(kHashB);
  EXPECT_EQ(request.text(), "older copy");
  EXPECT_EQ(server_.Hits(kPath), 0);
  EXPECT_TRUE(DownloadCache::Shared().ClearAllCachedVersions(kName));
  EXPECT_FALSE(fs::exists(cacheRoot_.path() / "second" / kName));
}

TEST_F(DownloadCacheTest, FailedFetchStoresNothing) {
  server_.SetFault(kPath, fixtures::Fault::Status(500));
  auto failed = Fetch(kHashA);
  EXPECT_NE(failed.error(), "");
  server_.SetFault(kPath, fixtures::Fault::CutAfter(1000));
  auto cut = Fetch(kHashA);
  EXPECT_NE(cut.error(), "");
  EXPECT_FALSE(DownloadCache::Shared().Read(kName, kHashA).has_value());
}

TEST_F(DownloadCacheTest, CrcIsCheckedWhenGiven) {
  // CRC-32 of the content, worked out here bit by bit.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : content_) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  auto wrong = Fetch(kHashA, crc ^ 1);
  EXPECT_NE(wrong.error().find("CRC"), std::string::npos);
  EXPECT_FALSE(DownloadCache::Shared().Read(kName, kHashA).has_value());
  auto right = Fetch(kHashA, crc);
  EXPECT_EQ(right.error(), "");
  EXPECT_TRUE(DownloadCache::Shared().Read(kName, kHashA).has_value());
}

TEST_F(DownloadCacheTest, LocalBundleFileIsCachedToo) {
  const auto file = serverRoot_.path() / "local" / "lua_main-0123456789abcdef.ab";
  fixtures::WriteFile(file, "script bundle");
  auto first = WebRequest::GetAssetBundle("file://" + file.string(), kHashA, 0);
  first.Send();
  ASSERT_TRUE(WaitDone(first));
  EXPECT_EQ(first.text(), "script bundle");
  fs::remove(file);
  auto second = WebRequest::GetAssetBundle("file://" + file.string(), kHashA, 0);
  second.Send();
  ASSERT_TRUE(WaitDone(second));
  EXPECT_EQ(second.error(), "");
  EXPECT_EQ(second.text(), "script bundle");
}

TEST_F(DownloadCacheTest, UnwritableCacheLogsAWarningAndStillDelivers) {
  // The first cache folder is a file, so nothing can be stored beneath it.
  fixtures::WriteFile(cacheRoot_.path() / "blocked", "not a folder");
  DownloadCache::Shared().SetFolders({cacheRoot_.path() / "blocked"});
  ConsoleCapture capture(false);
  auto request = Fetch(kHashA);
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.data(), content_);
  EXPECT_TRUE(capture.Contains(LogType::Warning, "Cannot create cache folder"));
  EXPECT_FALSE(DownloadCache::Shared().Read(kName, kHashA).has_value());
}

TEST(DownloadCacheNameTest, CacheNameOfUrl) {
  struct Case {
    const char* url;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"http://h/a/ui-0123.hd", "ui-0123"},
      {"http://h/a/ui-0123", "ui-0123"},
      {"http://h/a/ui-0123.bundle?v=1#x", "ui-0123"},
      {"file:///data/Bundles/lua_main-abcd.ab", "lua_main-abcd"},
      {"http://h/a/with%20space.ab", "with space"},
      {"http://h/a/..", std::nullopt},
      {"http://h/a/%2E%2E", std::nullopt},
      {"http://h/a/x%2Fy", std::nullopt},
      {"http://h/a/", std::nullopt},
      {"http://h/a/bad%zz", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(DownloadCache::CacheNameOfUrl(c.url), c.name);
  }
}

TEST(Hash128Test, ParsesThirtyTwoHexDigitsOnly) {
  EXPECT_EQ(Hash128::Parse("0123456789ABCDEF0123456789abcdef").ToString(),
            "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(Hash128::Parse("00000000000000000000000000000001").isValid());
  for (const char* text :
       {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Hash128::Parse(text).isValid());
  }
}

}  // namespace
}  // namespace engine
