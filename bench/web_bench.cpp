// Fetching 200 files of 256 KiB from the loopback content server, 7 at a time
// (the patch manager's bound), with engine::WebRequest and with the curl tool in
// parallel mode. Compare the two times: their ratio is the cost of our layer.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/web_request.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"

namespace {

constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 256 * 1024;
constexpr int kInFlight = 7;

struct Content {
  fixtures::TempFolder root;
  fixtures::TempFolder work;
  std::unique_ptr<fixtures::ContentServer> server;
  std::vector<std::string> urls;
  std::string curlConfig;

  Content() {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "files/" + std::to_string(i) + ".bin";
      fixtures::WriteFile(root.path() / name, fixtures::PatternBytes(kFileSize, static_cast<unsigned>(i)));
    }
    server = std::make_unique<fixtures::ContentServer>(root.path());
    std::ofstream config(work.path() / "curl.cfg");
    for (int i = 0; i < kFiles; ++i) {
      urls.push_back(server->Url("/files/" + std::to_string(i) + ".bin"));
      config << "url = \"" << urls.back() << "\"\noutput = \"/dev/null\"\n";
    }
    curlConfig = (work.path() / "curl.cfg").string();
  }

  static Content& Get() {
    static Content content;
    return content;
  }
};

void BM_WebRequest200Files7AtATime(benchmark::State& state) {
  Content& content = Content::Get();
  for (auto _ : state) {
    std::deque<engine::WebRequest> running;
    int next = 0;
    int finished = 0;
    while (finished < kFiles) {
      while (next < kFiles && static_cast<int>(running.size()) < kInFlight) {
        running.push_back(engine::WebRequest::Get(content.urls[next++]));
        running.back().Send();
      }
      bool progressed = false;
      for (auto it = running.begin(); it != running.end();) {
        if (!it->isDone()) {
          ++it;
          continue;
        }
        if (!it->error().empty() || it->data().size() != kFileSize) {
          state.SkipWithError("a fetch failed");
          return;
        }
        it = running.erase(it);
        ++finished;
        progressed = true;
      }
      if (!progressed) std::this_thread::yield();
    }
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_WebRequest200Files7AtATime)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlTool200Files7AtATime(benchmark::State& state) {
  Content& content = Content::Get();
  const std::string command = "curl --silent --fail --parallel --parallel-max " + std::to_string(kInFlight) +
                              " -K " + content.curlConfig + " >/dev/null 2>&1";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("curl failed (is the curl tool installed?)");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_CurlTool200Files7AtATime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
