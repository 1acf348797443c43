// The service platform's HTTP client against the log-service stub: bodies and
// forms as they arrive, responses told apart from "no response", time-outs,
// trust, and the process-wide set-up and shut-down.
#include "netio/http_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/web_request.h"
#include "fixtures/log_service_stub.h"
#include "fixtures/temp_folder.h"
#include "proto/logsrv_api.pb.h"
#include "tasks/main_loop.h"

namespace netio {
namespace {

using fixtures::Fault;
using fixtures::LogServiceStub;
using fixtures::StubReply;
namespace pb = zuvanti::tessel::proto;

// One stub per test; the client trusts its certificate through the engine's
// one CA setting. The engine runs on the virtual clock; completions come in
// its frames.
class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() {
    TrustCertificate(stub.certificate());
    HttpClient::GlobalSetup();
  }
  ~HttpClientTest() override {
    HttpClient::GlobalShutdown();
    engine::WebRequestSettings::Reset();
  }

  void TrustCertificate(const fixtures::TestCertificate& certificate) {
    const auto file = certs.path() / "trusted.pem";
    fixtures::WriteFile(file, certificate.certPem);
    engine::WebRequestSettings::SetExtraCaFile(file.string());
  }

  struct Outcome {
    HttpResult callback;
    HttpResult task;
    bool onMainThread = false;
    std::string url;
  };

  // Sends and ticks frames until the completion came (a wall-clock cap keeps
  // a broken build from hanging).
  std::optional<Outcome> SendAndWait(HttpRequest request) {
    Outcome outcome;
    bool called = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    tasks::Task<HttpResult> task =
        HttpClient::Send(std::move(request), [&](const HttpRequest& sent, const HttpResult& result) {
          outcome.callback = result;
          outcome.onMainThread = std::this_thread::get_id() == mainThread;
          outcome.url = sent.url();
          called = true;
        });
    if (!engine.TickUntil([&] { return task.IsCompleted(); }, 10.0) || !called) return std::nullopt;
    outcome.task = task.Result();
    return outcome;
  }

  fixtures::TempFolder certs;
  LogServiceStub stub;
  engine::Engine engine;
};

TEST_F(HttpClientTest, RawBodyArrivesByteExactAndTheAnswerComesOnTheMainThread) {
  std::string body;
  for (int i = 0; i < 1024; ++i) body.push_back(static_cast<char>(i % 256));  // NUL and 0xFF included
  pb::LogSrvLoginRsp reply;
  reply.mutable_head()->set_msg("welcome");
  reply.set_accesstoken("token");
  stub.Script("/login", {StubReply::Message(reply)});

  auto outcome = SendAndWait(HttpRequest::Post(stub.root() + "/login?AccessToken=a%2Bb", body));
  ASSERT_TRUE(outcome);

  const auto received = stub.Received("/login");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, body);
  EXPECT_EQ(received[0].query, "AccessToken=a%2Bb");
  ASSERT_TRUE(outcome->callback.response);
  EXPECT_EQ(outcome->callback.response->statusCode, 200);
  EXPECT_EQ(outcome->callback.response->statusText, "OK");
  EXPECT_EQ(outcome->callback.response->body, reply.SerializeAsString());
  EXPECT_TRUE(outcome->onMainThread);
  EXPECT_EQ(outcome->url, stub.root() + "/login?AccessToken=a%2Bb");
  ASSERT_TRUE(outcome->task.response);
  EXPECT_EQ(outcome->task.response->body, outcome->callback.response->body);
}

TEST_F(HttpClientTest, MultipartFormArrivesWithItsPartsInOrder) {
  const std::string file = fixtures::PatternBytes(1024 * 1024, 7);
  MultipartForm form;
  form.AddText("UID", "player-1")
      .AddText("Platform", "Zürich ☂")
      .AddText("Env", "")
      .AddFile("LogFile", "2024010108_00.qz", file)
      .AddText("After", "last");

  auto outcome = SendAndWait(HttpRequest::PostForm(stub.root() + "/client_log_report", form));
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->callback.response);
  EXPECT_EQ(outcome->callback.response->statusCode, 200);

  const auto received = stub.Received("/client_log_report");
  ASSERT_EQ(received.size(), 1u);
  const auto& parts = received[0].parts;
  ASSERT_EQ(parts.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"UID", "player-1"}, {"Platform", "Zürich ☂"}, {"Env", ""}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(parts[i].name, texts[i].first);
    EXPECT_EQ(parts[i].bytes, texts[i].second);
    EXPECT_EQ(parts[i].fileName, "");
  }
  EXPECT_EQ(parts[3].name, "LogFile");
  EXPECT_EQ(parts[3].fileName, "2024010108_00.qz");
  EXPECT_TRUE(parts[3].bytes == file) << "the 1 MiB file part came back changed";
  EXPECT_EQ(parts[4].name, "After");
  EXPECT_EQ(parts[4].bytes, "last");
}

TEST_F(HttpClientTest, StatusTextAndAbsentBodiesAreToldApart) {
  struct Case {
    StubReply reply;
    long status;
    const char* text;
    bool hasBody;
  };
  const std::vector<Case> cases = {
      {StubReply::Status(500), 500, "Internal Server Error", false},
      {StubReply::Status(500, "oops"), 500, "Internal Server Error", true},
      {StubReply::Status(200), 200, "OK", false},
      {StubReply::Status(404, "x"), 404, "Not Found", true},
      {StubReply::Message(pb::LogSrvPullRsp()), 200, "OK", false},  // an empty message encodes as nothing
  };
  for (const Case& c : cases) {
    stub.Script("/pull", {c.reply});
    auto outcome = SendAndWait(HttpRequest::Post(stub.root() + "/pull", ""));
    ASSERT_TRUE(outcome);
    const HttpResult& result = outcome->callback;
    ASSERT_TRUE(result.response) << c.status;
    EXPECT_EQ(result.noResponse, NoResponse::None);
    EXPECT_EQ(result.response->statusCode, c.status);
    EXPECT_EQ(result.response->statusText, c.text);
    EXPECT_EQ(result.response->body.has_value(), c.hasBody) << c.status << " " << c.text;
    if (c.hasBody) {
      EXPECT_EQ(*result.response->body, c.reply.body);
    }
  }
}

TEST_F(HttpClientTest, GatedReplyEndsAtTheTotalTimeout) {
  stub.Script("/pull", {StubReply::Message(pb::LogSrvPullRsp()).With(Fault::GateAfter(0))});
  auto outcome =
      SendAndWait(HttpRequest::Post(stub.root() + "/pull", "x").SetTimeout(std::chrono::milliseconds(300)));
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->callback.response);
  EXPECT_EQ(outcome->callback.noResponse, NoResponse::Timeout);
  EXPECT_EQ(stub.Hits("/pull"), 1);
}

TEST_F(HttpClientTest, RefusedPortAndForeignCertificateAreNoResponse) {
  LogServiceStub foreign(fixtures::TestCertificate::Make("another CA"));
  LogServiceStub gone;
  const std::string refusedRoot = gone.root();
  gone.Stop();

  for (const std::string& root : {refusedRoot, foreign.root()}) {
    auto outcome = SendAndWait(HttpRequest::Post(root + "/login", "x"));
    ASSERT_TRUE(outcome) << root;
    EXPECT_FALSE(outcome->callback.response) << root;
    EXPECT_EQ(outcome->callback.noResponse, NoResponse::TransportError) << root;
    EXPECT_FALSE(outcome->callback.error.empty()) << root;
  }
  EXPECT_EQ(foreign.TotalHits(), 0);
  EXPECT_EQ(gone.TotalHits(), 0);
}

TEST_F(HttpClientTest, ShutDownEndsRequestsUntilTheNextSetUp) {
  stub.Script("/pull", {StubReply::Message(pb::LogSrvPullRsp()).With(Fault::GateAfter(0)),
                        StubReply::Status(200, "again")});
  std::optional<HttpResult> first;
  HttpClient::Send(HttpRequest::Post(stub.root() + "/pull", "1"),
                   [&](const HttpRequest&, const HttpResult& r) { first = r; });
  ASSERT_TRUE(stub.WaitUntilHeld("/pull"));

  HttpClient::GlobalShutdown();
  ASSERT_TRUE(engine.TickUntil([&] { return first.has_value(); }, 10.0));
  EXPECT_FALSE(first->response);
  EXPECT_EQ(first->noResponse, NoResponse::ShutDown);

  auto whileDown = SendAndWait(HttpRequest::Post(stub.root() + "/pull", "2"));
  ASSERT_TRUE(whileDown);
  EXPECT_EQ(whileDown->callback.noResponse, NoResponse::ShutDown);
  EXPECT_EQ(stub.Hits("/pull"), 1) << "nothing is sent while shut down";

  HttpClient::GlobalSetup();
  auto again = SendAndWait(HttpRequest::Post(stub.root() + "/pull", "3"));
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->callback.response);
  EXPECT_EQ(again->callback.response->body, "again");
  EXPECT_EQ(stub.Received("/pull").back().body, "3");
}

TEST_F(HttpClientTest, InFlightCountsSendsUntilTheirCompletionHasRun) {
  pb::LogSrvPullRsp reply;
  reply.mutable_head()->set_msg("held");
  stub.Script("/pull", {StubReply::Message(reply).With(Fault::GateAfter(0))});
  EXPECT_EQ(HttpClient::InFlightCount(), 0u);
  bool delivered = false;
  tasks::Task<HttpResult> task = HttpClient::Send(
      HttpRequest::Post(stub.root() + "/pull", "x"), [&](const HttpRequest&, const HttpResult&) {
        EXPECT_EQ(HttpClient::InFlightCount(), 1u) << "still counted while its completion runs";
        delivered = true;
      });
  ASSERT_TRUE(stub.WaitUntilHeld("/pull"));
  EXPECT_EQ(HttpClient::InFlightCount(), 1u);
  stub.OpenGate("/pull");
  ASSERT_TRUE(engine.TickUntil([&] { return task.IsCompleted(); }, 10.0));
  EXPECT_TRUE(delivered);
  EXPECT_EQ(HttpClient::InFlightCount(), 0u);

  // A completion that the main loop drops unrun stops counting too.
  LogServiceStub gone;
  const std::string refusedRoot = gone.root();
  gone.Stop();
  tasks::Task<HttpResult> dropped = HttpClient::Send(HttpRequest::Post(refusedRoot + "/pull", "y"));
  for (int spins = 0; tasks::MainLoop::Main().PostedCount() == 0 && spins < 100'000'000; ++spins)
    std::this_thread::yield();
  tasks::MainLoop::Main().Reset();
  for (int spins = 0; HttpClient::InFlightCount() != 0 && spins < 100'000'000; ++spins)
    std::this_thread::yield();
  EXPECT_EQ(HttpClient::InFlightCount(), 0u);
  EXPECT_FALSE(dropped.IsCompleted());
}

TEST_F(HttpClientTest, SetUpIsIdempotentAndOneShutDownUndoesIt) {
  HttpClient::GlobalSetup();
  EXPECT_TRUE(HttpClient::IsSetUp());
  HttpClient::GlobalShutdown();
  EXPECT_FALSE(HttpClient::IsSetUp());
  HttpClient::GlobalShutdown();  // nothing to release: no effect
  EXPECT_FALSE(HttpClient::IsSetUp());
  HttpClient::GlobalSetup();
  EXPECT_TRUE(HttpClient::IsSetUp());
}

}  // namespace
}  // namespace netio
