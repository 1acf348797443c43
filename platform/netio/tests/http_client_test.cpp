// The HTTP client's global set-up and shut-down.
#include "netio/http_client.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One transfer of a local file through libcurl, to show it serves.
std::string FetchFile(const std::filesystem::path& path) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return "no handle";
  std::string body;
  const std::string url = "file://" + path.string();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION,
      +[](char* data, std::size_t size, std::size_t n, void* out) -> std::size_t {
        static_cast<std::string*>(out)->append(data, size * n);
        return size * n;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return code == CURLE_OK ? body : std::string("error: ") + curl_easy_strerror(code);
}

TEST(NetioHttpClient, SetUpIsIdempotentAndServesAgainAfterAShutDown) {
  const auto file = std::filesystem::temp_directory_path() / "netio_http_client_test.txt";
  std::ofstream(file) << "payload";

  netio::HttpClient::GlobalShutdown();  // nothing to release: no effect
  EXPECT_FALSE(netio::HttpClient::IsSetUp());
  netio::HttpClient::GlobalSetup();
  netio::HttpClient::GlobalSetup();
  EXPECT_TRUE(netio::HttpClient::IsSetUp());
  EXPECT_EQ(FetchFile(file), "payload");

  netio::HttpClient::GlobalShutdown();
  EXPECT_FALSE(netio::HttpClient::IsSetUp()) << "one shut-down undoes both set-ups";
  netio::HttpClient::GlobalShutdown();
  EXPECT_FALSE(netio::HttpClient::IsSetUp());

  netio::HttpClient::GlobalSetup();
  EXPECT_TRUE(netio::HttpClient::IsSetUp());
  EXPECT_EQ(FetchFile(file), "payload");
  netio::HttpClient::GlobalShutdown();
  std::filesystem::remove(file);
}

}  // namespace
