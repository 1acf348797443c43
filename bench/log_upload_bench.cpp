// The upload text and form body a press of the log viewer's upload button
// builds from 10,000 entries (LogViewerUpload::BuildUploadText, then the form
// field as PostForm encodes it), beside a plain loop appending the same pieces
// and curl_easy_escape of the same text. Compare the two times.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include "engine/web_url.h"
#include "services/log_viewer_upload.h"

namespace {

constexpr int kEntries = 10000;

const std::vector<kits::logviewer::LogEntry>& Entries() {
  static const std::vector<kits::logviewer::LogEntry> entries = [] {
    const engine::LogType types[] = {engine::LogType::Log, engine::LogType::Warning, engine::LogType::Error,
                                     engine::LogType::Exception, engine::LogType::Assert};
    std::vector<kits::logviewer::LogEntry> list;
    for (int i = 0; i < kEntries; ++i) {
      list.push_back({types[i % 5], "[Net] request " + std::to_string(i) + " finished in 12 ms, status 200",
                      i % 3 == 0 ? "" : "at Net.Request.Finish()\nat Net.Client.Update()\nat Engine.Tick()"});
    }
    return list;
  }();
  return entries;
}

void BM_UploadTextAndFormBody(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = ZuFramework::LogViewerUpload::BuildUploadText(Entries());
    std::string body = "log=" + engine::FormUrlEncode(text);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_UploadTextAndFormBody)->Unit(benchmark::kMillisecond);

// The reference: the same pieces appended with no escaping, then libcurl's encoder.
void BM_PlainLoopAndCurlEscape(benchmark::State& state) {
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    std::string text;
    int errors = 0;
    for (const kits::logviewer::LogEntry& entry : Entries()) {
      text += "<tr>\n<td class=\"level\">";
      switch (entry.type) {
        case engine::LogType::Error:
          text += "[Warn" + std::to_string(errors++) + "]";
          break;
        case engine::LogType::Assert:
          text += "[Assert]";
          break;
        case engine::LogType::Warning:
          text += "[Warning]";
          break;
        case engine::LogType::Log:
          text += "[Log]";
          break;
        case engine::LogType::Exception:
          text += "[Exception]";
          break;
      }
      text += "</td><td class=\"msg\"><pre>";
      text += entry.message;
      text += "</pre></td><td class=\"stack\">\n";
      if (!entry.stackTrace.empty()) {
        text += "<pre>";
        text += entry.stackTrace;
        text += "</pre></td>\n";
      }
      text += "</td></tr>\n";
    }
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string body = std::string("log=") + escaped;
    curl_free(escaped);
    benchmark::DoNotOptimize(body);
  }
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_PlainLoopAndCurlEscape)->Unit(benchmark::kMillisecond);

}  // namespace
