// Round trips of a 1 KiB pull request to the loopback log-service stub over
// HTTPS with kept-alive connections: through the request pipeline (encode,
// post on the shared libcurl worker, completion on the main thread, decode,
// handler on a pool thread, result back on the main thread), and as a plain
// libcurl POST loop of the same bytes. The ratio of their requests per second
// is the cost of the pipeline.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/web_request.h"
#include "fixtures/log_service_stub.h"
#include "fixtures/temp_folder.h"
#include "netio/http_client.h"
#include "proto/logsrv_api.pb.h"
#include "proto/message_helpers.h"
#include "tessel/tessel_core_config.h"
#include "tessel/tessel_request.h"
#include "tessel/zu_logger.h"

namespace {

namespace pb = zuvanti::tessel::proto;
using namespace Zuvanti::Tessel::Core;
using Pull = TesselRequest<pb::LogSrvPullReq, pb::LogSrvPullRsp>;

pb::LogSrvPullReq OneKibRequest() {
  pb::LogSrvPullReq req;
  req.set_uid(std::string(1024 - 16, 'u'));
  req.set_platform("android");
  return req;
}

struct Setup {
  fixtures::TempFolder temp;
  fixtures::LogServiceStub stub{fixtures::TestCertificate::Make("bench stub"), /*keepAlive=*/true};
  std::string caFile = (temp.path() / "ca.pem").string();
  engine::Engine engine;
  std::shared_ptr<Pull> pull = std::make_shared<Pull>("TesselPull", "pull", false);

  Setup() {
    fixtures::WriteFile(caFile, stub.certificate().certPem);
    engine::WebRequestSettings::SetExtraCaFile(caFile);
    TesselCoreConfig::SetServiceRoots(stub.root(), stub.root());
    TesselCoreConfig::Initialize();
    netio::HttpClient::GlobalSetup();
    ZuLogger::SetLevel(ZuLogLevel::WARN);  // the kit's level in the product
    pull->RequestParam(
            [](tasks::CancellationToken) -> tasks::Task<pb::LogSrvPullReq> { co_return OneKibRequest(); })
        .ResponseParser(&pb::Parse<pb::LogSrvPullRsp>)
        .OnResponse(
            [](const pb::LogSrvPullRsp& rsp) -> tasks::Task<bool> { co_return rsp.head().code() == 0; });
  }

  static Setup& Get() {
    static Setup setup;
    return setup;
  }
};

void BM_PipelinePullRoundTrip(benchmark::State& state) {
  Setup& s = Setup::Get();
  for (auto _ : state) {
    auto task = s.pull->GetResultAsync();
    if (!s.engine.TickUntil([&] { return task.IsCompleted(); }, 10.0) || !task.Result().first) {
      state.SkipWithError("a pull failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PipelinePullRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

void BM_PlainCurlPost(benchmark::State& state) {
  Setup& s = Setup::Get();
  const std::string body = OneKibRequest().SerializeAsString();
  const std::string url = s.stub.root() + "/pull";
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  for (auto _ : state) {
    long status = 0;
    if (curl_easy_perform(easy) != CURLE_OK ||
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
      state.SkipWithError("a POST failed");
      break;
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
