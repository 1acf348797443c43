// Fetching 200 files of 256 KiB from the loopback content server, 7 at a time
// (the patch manager's bound), with engine::WebRequest and with the curl tool in
// parallel mode. Compare the two times: their ratio is the cost of our layer.
// The same 200 files as a patch through PatchManager::UpdatePatch (checked,
// stored, the frame loop polling) beside both.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "content_builder.h"
#include "core/aes_cbc_cipher.h"
#include "core/zu_context.h"
#include "di/signal_bus.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "engine/web_request.h"
#include "fixtures/content_server.h"
#include "fixtures/launch_fixture.h"
#include "fixtures/temp_folder.h"
#include "launch/patch_manager.h"
#include "script/register.h"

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

const std::string kBundleSection = ZuFramework::testing::BundleSection();

// The settings, a one-bundle built-in content, and the patch manager over it;
// the server's folder gets a patch manifest of the 200 files (their bytes as
// the references fetch them) under signed names.
class PatchBench : public ZuFramework::testing::LaunchFixture {
 public:
  explicit PatchBench(Content& content) {
    using namespace ZuFramework;
    SetUp();
    StartContext(kBundleSection);
    const std::filesystem::path source = folders.path() / "source";
    fixtures::WriteFile(source / "lua/ZuMain/zu_main.lua", "function main() end\n");
    fixtures::WriteFile(source / "resources/active_config.yaml",
                        std::string(ZuFramework::testing::kFrameworkSection) + kBundleSection);
    fixtures::WriteFile(source / "bundles/game_one/a.txt", "one");
    zucontent::ContentOptions options{source, folders.path() / "content"};
    options.timeStamp = "T1";
    zucontent::BuildContent(options);

    std::string manifest;
    const std::filesystem::path served = content.root.path() / "AssetBundles/Android";
    for (int i = 0; i < kFiles; ++i) {
      const std::string bytes =
          fixtures::ReadFile(content.root.path() / ("files/" + std::to_string(i) + ".bin"));
      const AssetBundleFileInfo info("game_f" + std::to_string(i), Md5::HexDigest(std::string_view(bytes)),
                                     bytes.size());
      fixtures::WriteFile(served / info.SignedFileName, bytes);
      manifest += info.ToString() + "\n";
    }
    sign = Md5::HexDigest(std::string_view(manifest)).substr(8, 16);
    fixtures::WriteFile(served / AssetBundleFileInfo::GetSignedFileName("files.txt", sign), manifest);

    engine = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                  .WithPersistentDataPath(data.path())
                                                  .WithContentPath(folders.path() / "content")
                                                  .WithVirtualClock(false));
    patch = engine::GameObject::Create("Launch")->AddComponent<PatchManager>();
    engine::RoutineHandle init = patch->Initialize();
    engine->TickUntil([&] { return init.IsDone(); }, 10.0);
    patch->SetRootURL(content.server->baseUrl());
    patch->applyPatchManually = true;
  }

  // One whole patch: the manifest (stored after the first run), then the files.
  bool Run() {
    patch->InitializePatch(sign, false);
    patch->patchUpdateInfo().SetUpdateSuccess(false);
    patch->LoadPatchManifest(nullptr);
    if (!TickWhile([&] { return !patch->patchUpdateInfo().downloadRequest; })) return false;
    patch->UpdatePatch(nullptr, nullptr);
    if (!TickWhile([&] { return !patch->requestList().empty(); })) return false;
    return patch->patchUpdateInfo().updateSuccess();
  }

  // Frames back to back while the condition holds; false after a minute.
  bool TickWhile(const std::function<bool()>& condition) {
    const auto cap = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (condition()) {
      if (std::chrono::steady_clock::now() > cap) return false;
      engine->Tick();
    }
    return true;
  }

  void Clean() {
    for (const auto& entry : std::filesystem::directory_iterator(data.path() / "AssetBundles")) {
      if (entry.path().filename().string().rfind("game_f", 0) == 0) std::filesystem::remove(entry.path());
    }
  }

  ~PatchBench() override { TearDown(); }
  void TestBody() override {}

  fixtures::TempFolder folders, data;
  ZuFramework::PatchManager* patch = nullptr;
  std::string sign;
};

void BM_UpdatePatch200Files(benchmark::State& state) {
  Content& content = Content::Get();
  PatchBench bench(content);
  for (auto _ : state) {
    state.PauseTiming();
    bench.Clean();
    state.ResumeTiming();
    if (!bench.Run()) {
      state.SkipWithError("the patch failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_UpdatePatch200Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
