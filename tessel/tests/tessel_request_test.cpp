// The request pipeline against the log-service stub: shared and kept
// results, the outcome of every kind of reply, failing factories, the URL
// and the secrets kept out of log lines.
#include "tessel/tessel_request.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/web_request.h"
#include "fixtures/log_service_stub.h"
#include "proto/logsrv_api.pb.h"
#include "proto/message_helpers.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

namespace pb = zuvanti::tessel::proto;
using fixtures::Fault;
using fixtures::StubReply;
using Login = TesselRequest<pb::LogSrvLoginReq, pb::LogSrvLoginRsp>;
using Pull = TesselRequest<pb::LogSrvPullReq, pb::LogSrvPullRsp>;

// What the pull handler does with a decoded reply: return true, return false, or throw.
enum class Judge { Accept, Refuse, Throw };

pb::LogSrvPullRsp PullReply(const std::string& msg = "pulled") {
  pb::LogSrvPullRsp rsp;
  // The message keeps the encoded reply from being empty. A protobuf message with nothing set
  // encodes to zero bytes, which the pipeline treats as a reply without a body.
  rsp.mutable_head()->set_msg(msg);
  return rsp;
}

// The kit on the virtual clock with its service root at the stub, whose
// certificate the HTTP client trusts, and the kit's logger at DEBUG.
class TesselRequestTest : public testing::KitTest {
 protected:
  TesselRequestTest() {
    const auto caFile = temp.path() / "stub-ca.pem";
    fixtures::WriteFile(caFile, stub.certificate().certPem);
    engine::WebRequestSettings::SetExtraCaFile(caFile.string());
    TesselCoreConfig::SetServiceRoots(stub.root(), stub.root());
    TesselCoreConfig::Initialize();
    netio::HttpClient::GlobalSetup();
    ZuLogger::SetLevel(ZuLogLevel::DEBUG);
    // Drops whatever the setup logged, so the tests count only their own lines.
    console.Clear();
  }
  // The settings are static and hold a path inside this test's folder, so they must not outlast
  // it.
  ~TesselRequestTest() override { engine::WebRequestSettings::Reset(); }

  std::shared_ptr<Pull> MakePull(bool cacheSuccessResult = false) {
    // Each call makes a separate request object with its own completion source. A test about
    // shared results must therefore call the same object twice. The handler writes to the fixture,
    // so a started send has to finish before the test ends.
    auto pull = std::make_shared<Pull>("TesselPull", "pull", cacheSuccessResult);
    pull->RequestParam([](tasks::CancellationToken) -> tasks::Task<pb::LogSrvPullReq> {
          pb::LogSrvPullReq req;
          req.set_uid("player-1");
          co_return req;
        })
        .ResponseParser(&pb::Parse<pb::LogSrvPullRsp>)
        .OnResponse([this](const pb::LogSrvPullRsp&) -> tasks::Task<bool> {
          // Written on a pool thread and read by the tests only after the task has completed.
          handlerOnMainThread = std::this_thread::get_id() == mainThread;
          ++handled;
          if (judge == Judge::Throw) throw std::runtime_error("handler broke");
          co_return judge == Judge::Accept;
        });
    return pull;
  }

  // Keeps a successful result, unlike the default pull. The secret is captured by value because
  // the factory runs after this function has returned.
  std::shared_ptr<Login> MakeLogin(std::string secret = "app-secret") {
    auto login = std::make_shared<Login>("TesselLogin", "login", true);
    login
        ->RequestParam([secret](tasks::CancellationToken) -> tasks::Task<pb::LogSrvLoginReq> {
          pb::LogSrvLoginReq req;
          req.set_appid("app-1");
          req.set_appsecret(secret);
          co_return req;
        })
        .ResponseParser(&pb::Parse<pb::LogSrvLoginRsp>)
        .OnResponse([this](const pb::LogSrvLoginRsp& rsp) -> tasks::Task<bool> {
          // Stored so that a later pull can put the token in its query.
          accessToken = rsp.accesstoken();
          // Only code 0 counts as a login; any other code gives a false result even though the
          // reply decoded.
          co_return rsp.head().code() == 0;
        });
    return login;
  }

  template <class Task>
  bool Finish(const Task& task) {
    // The pipeline needs the engine to tick, so blocking on the task would stall it. Returns false
    // when the limit of 10.0 is reached, which is why callers assert on it before reading the
    // result.
    return engine.TickUntil([&] { return task.IsCompleted(); }, 10.0);
  }
  // The one console line that holds the text, or "".
  std::string LineWith(std::string_view text) const {
    // The first match in log order is returned if several lines hold the text.
    for (const auto& line : console.lines())
      if (line.message.find(text) != std::string::npos) return line.message;
    return {};
  }

  fixtures::LogServiceStub stub;
  // Taken while the fixture is constructed, on the thread that runs the test and ticks the engine.
  const std::thread::id mainThread = std::this_thread::get_id();
  Judge judge = Judge::Accept;
  int handled = 0;
  // Starts true, so the check for false also requires that the handler really ran.
  bool handlerOnMainThread = true;
  std::string accessToken;
};

TEST_F(TesselRequestTest, PullCallersDuringOneSendShareItsRequestAndPair) {
  // The first reply is held back until the gate opens; the second is there for the third call.
  stub.Script("/pull",
              {StubReply::Message(PullReply()).With(Fault::GateAfter(0)), StubReply::Message(PullReply())});
  auto pull = MakePull();
  auto first = pull->GetResultAsync();
  // Once the stub holds the request, the first send is certainly in flight, so the second call has
  // to join it.
  ASSERT_TRUE(stub.WaitUntilHeld("/pull"));
  auto second = pull->GetResultAsync();
  stub.OpenGate("/pull");
  ASSERT_TRUE(Finish(first));
  ASSERT_TRUE(Finish(second));

  EXPECT_EQ(stub.Hits("/pull"), 1);
  const Pull::Result a = first.Result(), b = second.Result();
  EXPECT_TRUE(a.first);
  ASSERT_TRUE(a.second);
  EXPECT_EQ(a.second->head().msg(), "pulled");
  // The pair holds a pointer, so equality here means the same reply object and not merely equal
  // content.
  EXPECT_EQ(b, a) << "both callers get the same pair";
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(handlerOnMainThread) << "the handler runs on a pool thread";
  EXPECT_EQ(CountContaining("[TesselPull] create completion source"), 1u);
  EXPECT_EQ(CountContaining("[TesselPull] reuse completion source"), 1u);
  EXPECT_EQ(CountContaining("[TesselPull] request sent."), 1u);

  // Without caching the finished send is dropped: the next call sends again.
  auto third = pull->GetResultAsync();
  ASSERT_TRUE(Finish(third));
  EXPECT_EQ(stub.Hits("/pull"), 2);
  // The first pair still keeps its reply alive, so the new one cannot have been given the same
  // address.
  EXPECT_NE(third.Result().second, a.second);
}

TEST_F(TesselRequestTest, KeptLoginSuccessReturnsAtOnceWithoutRequestOrLine) {
  // Nothing is scripted, so this relies on the stub's own login reply being one the handler
  // accepts.
  auto login = MakeLogin();
  auto first = login->GetResultAsync();
  ASSERT_TRUE(Finish(first));
  ASSERT_TRUE(first.Result().first);
  console.Clear();

  auto again = login->GetResultAsync();
  // Checked without a tick in between: a kept result has to be ready when the call returns.
  ASSERT_TRUE(again.IsCompleted()) << "no frame, no request";
  EXPECT_EQ(again.Result(), first.Result());
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(stub.Hits("/login"), 1);
}

TEST_F(TesselRequestTest, FailedLoginIsDroppedAndTheNextCallSendsAgain) {
  pb::LogSrvLoginRsp ok;
  // Zero is the default and is not encoded, but touching the head makes it present, so the body is
  // not empty.
  ok.mutable_head()->set_code(0);
  stub.Script("/login", {StubReply::Status(500, "down"), StubReply::Message(ok)});
  auto login = MakeLogin();
  auto failed = login->GetResultAsync();
  ASSERT_TRUE(Finish(failed));
  EXPECT_EQ(failed.Result(), Login::Result(false, nullptr));

  auto next = login->GetResultAsync();
  ASSERT_TRUE(Finish(next));
  EXPECT_TRUE(next.Result().first);
  EXPECT_EQ(stub.Hits("/login"), 2);
  // Keeping applies to successes only. The failed source was dropped, hence two created and none
  // reused.
  EXPECT_EQ(CountContaining("[TesselLogin] create completion source"), 2u);
  EXPECT_EQ(CountContaining("reuse completion source"), 0u);
}

TEST_F(TesselRequestTest, EveryKindOfReplyEndsInItsPair) {
  struct Case {
    const char* name;
    StubReply reply;
    Judge judge;
    // Success and the presence of a reply are separate: a handler that refuses or throws gives
    // false, yet the caller still receives the decoded reply.
    bool success;
    bool hasReply;
    const char* warning;  // a warning line that must be there, or null for none
  };
  // Failures fall into two groups. In the first the reply decoded and the handler said no or
  // threw, which logs no warning. In the second no usable reply arrived: the handler is not
  // called, the pair is false with null, and a warning says why. A status of 200 is not enough
  // without a body.
  const std::vector<Case> cases = {
      {"accepted", StubReply::Message(PullReply()), Judge::Accept, true, true, nullptr},
      {"refused by the handler", StubReply::Message(PullReply()), Judge::Refuse, false, true, nullptr},
      {"handler fails", StubReply::Message(PullReply()), Judge::Throw, false, true, nullptr},
      {"304 without a body", StubReply::Message(PullReply(), 304), Judge::Accept, false, false,
       "TesselPull failed. status code: 304, msg: Not Modified"},
      {"500", StubReply::Status(500, "busy"), Judge::Accept, false, false,
       "TesselPull failed. status code: 500, msg: Internal Server Error"},
      {"200 without a body", StubReply::Status(200), Judge::Accept, false, false,
       "TesselPull failed. status code: 200, msg: OK"},
      {"no response", StubReply::Message(PullReply()).With(Fault::ResetAfter(0)), Judge::Accept, false, false,
       "TesselPull response is null"},
      {"body that does not decode", StubReply::Malformed(), Judge::Accept, false, false, "ProtocolError:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    handled = 0;
    judge = c.judge;
    stub.Script("/pull", {c.reply});
    // The temporary request object is released at the end of this statement, so only the task is
    // held here while the send is under way.
    auto task = MakePull()->GetResultAsync();
    ASSERT_TRUE(Finish(task));
    const Pull::Result result = task.Result();
    EXPECT_EQ(result.first, c.success);
    EXPECT_EQ(result.second != nullptr, c.hasReply);
    if (c.hasReply) {
      EXPECT_EQ(result.second->head().msg(), "pulled");
    }
    // A handler that refuses or throws has still been called once.
    EXPECT_EQ(handled, c.hasReply ? 1 : 0);
    if (c.warning) {
      EXPECT_TRUE(console.Contains(engine::LogType::Warning, c.warning));
    } else {
      EXPECT_EQ(console.Count(engine::LogType::Warning), 0u);
    }
  }
}

// libcurl reads no body after a 304 and cpp-httplib writes its own status
// text, so these replies go straight to the completion.
TEST_F(TesselRequestTest, CompletionTakesA304BodyAndShowsBracesInStatusTextAsTheyAre) {
  auto pull = MakePull();
  // Only passed along to the completion; nothing is sent in this test.
  const auto request = netio::HttpRequest::Post("https://service/pull", "");

  auto notModified = std::make_shared<Pull::Source>();
  pull->OnRequestFinished(
      request, netio::HttpResult::Answer({304, "Not Modified", PullReply("kept").SerializeAsString()}),
      notModified);
  // Needs ticks because a reply with a body still goes through the handler, whereas the 503
  // further down completes within the call.
  ASSERT_TRUE(Finish(notModified->GetTask()));
  const Pull::Result kept = notModified->GetTask().Result();
  EXPECT_TRUE(kept.first);
  ASSERT_TRUE(kept.second);
  EXPECT_EQ(kept.second->head().msg(), "kept");
  // The text "kept" takes 4 bytes, its tag and length 2 more, and the enclosing head another tag
  // and length: 4 + 2 + 2 = 8.
  EXPECT_EQ(CountContaining("TesselPull response length: 8"), 1u);
  EXPECT_EQ(CountContaining("TesselPull response decoded: {\"Head\":{\"Msg\":\"kept\"}}"), 1u);

  auto odd = std::make_shared<Pull::Source>();
  // Placeholders, a format specifier and unbalanced braces: status text used as part of a format
  // string would be altered or rejected, so it has to be passed as plain data.
  pull->OnRequestFinished(request, netio::HttpResult::Answer({503, "Busy {0} {1:D} }{", "x"}), odd);
  ASSERT_TRUE(odd->GetTask().IsCompleted());
  EXPECT_EQ(odd->GetTask().Result(), Pull::Result(false, nullptr));
  EXPECT_TRUE(console.Contains(engine::LogType::Warning,
                               "TesselPull failed. status code: 503, msg: Busy {0} {1:D} }{"));
}

TEST_F(TesselRequestTest, FailingRequestFactoryFailsItsCreatorWithTheErrorAndJoinedCallersWithThePair) {
  // Lets the test keep the request factory pending, so the second caller joins before the failure
  // happens.
  auto message = std::make_shared<tasks::CompletionSource<pb::LogSrvPullReq>>();
  auto pull = MakePull();
  // Replaces the factory that MakePull() installed.
  pull->RequestParam([message](tasks::CancellationToken) { return message->GetTask(); });
  auto creator = pull->GetResultAsync();
  auto joined = pull->GetResultAsync();
  message->TrySetException(std::make_exception_ptr(std::runtime_error("no device id yet")));
  ASSERT_TRUE(Finish(creator));
  ASSERT_TRUE(Finish(joined));

  // The caller whose call ran the factory gets the exception itself, while one that only joined
  // sees an ordinary failed pair. Code that calls GetResultAsync() must be ready for both.
  EXPECT_EQ(creator.Status(), tasks::TaskStatus::Failed);
  try {
    // Reading the result of a failed task rethrows the stored exception.
    creator.Result();
    ADD_FAILURE() << "the creator gets the error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no device id yet");
  }
  EXPECT_EQ(joined.Result(), Pull::Result(false, nullptr));
  EXPECT_EQ(stub.TotalHits(), 0);

  // The failed source was dropped: the next call builds and sends anew.
  auto next = MakePull();
  // Called on the same object that failed, with a factory that now succeeds, so a source left over
  // from the failure would be reused and show up here.
  auto retry = pull->RequestParam([](tasks::CancellationToken) -> tasks::Task<pb::LogSrvPullReq> {
                     co_return pb::LogSrvPullReq();
                   })
                   .GetResultAsync();
  ASSERT_TRUE(Finish(retry));
  EXPECT_TRUE(retry.Result().first);
  EXPECT_EQ(stub.Hits("/pull"), 1);
  EXPECT_EQ(CountContaining("[TesselPull] create completion source"), 2u);
}

TEST_F(TesselRequestTest, QueryFactorySetsWhatFollowsTheQuestionMark) {
  struct Case {
    bool hasFactory;
    std::string query;
    std::string urlEnd;
  };
  // No factory and a factory returning empty text differ in the URL: only the second leaves a bare
  // question mark. The service sees an empty query either way.
  const std::vector<Case> cases = {
      {false, "", "/pull"}, {true, "", "/pull?"}, {true, "UID=7", "/pull?UID=7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urlEnd);
    console.Clear();
    auto pull = MakePull();
    if (c.hasFactory) pull->QueryString([q = c.query] { return q; });
    auto task = pull->GetResultAsync();
    ASSERT_TRUE(Finish(task));
    const std::string line = LineWith("[TesselPull] url ");
    EXPECT_TRUE(line.ends_with("[TesselPull] url " + stub.root() + c.urlEnd)) << line;
    // The stub keeps requests from all the cases, so the last one belongs to this case.
    EXPECT_EQ(stub.Received("/pull").back().query, c.query);
  }
}

TEST_F(TesselRequestTest, SecretAndTokenReachTheServiceButNoLogLine) {
  // Both values are distinctive, so finding one in a log line can only mean that it leaked.
  const std::string secret = "s3cr3t-of-the-app";
  const std::string token = "tok-7f3a-session";
  pb::LogSrvLoginRsp rsp;
  rsp.mutable_head()->set_code(0);
  rsp.set_accesstoken(token);
  rsp.set_uploadseq(42);
  stub.Script("/login", {StubReply::Message(rsp)});

  auto login = MakeLogin(secret);
  auto loggedIn = login->GetResultAsync();
  ASSERT_TRUE(Finish(loggedIn));
  // Makes sure the token really arrived; otherwise the search for it below would pass without
  // testing anything.
  ASSERT_EQ(accessToken, token);
  auto pull = MakePull();
  // Runs when the pull is sent and reads the stored token at that moment, so the login has to
  // finish first.
  pull->QueryString([this] { return "AccessToken=" + accessToken + "&Seq=2"; });
  auto pulled = pull->GetResultAsync();
  ASSERT_TRUE(Finish(pulled));

  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find(token), std::string::npos) << line.message;
  }
  // The secret's field is left out of the logged JSON altogether, not shown with a masked value.
  EXPECT_EQ(CountContaining("[TesselLogin] send request... LogSrvLoginReq: {\"AppID\":\"app-1\"}"), 1u);
  // The token is left out in the same way. The head is empty because code 0 is the default, and
  // the number is quoted because protobuf's JSON form writes 64-bit integers as strings.
  EXPECT_EQ(CountContaining("TesselLogin response decoded: {\"Head\":{},\"UploadSeq\":\"42\"}"), 1u);
  // In a URL the parameter name stays and only its value is removed.
  EXPECT_TRUE(LineWith("[TesselPull] url ").ends_with("/pull?AccessToken=&Seq=2"));

  const auto logins = stub.Received("/login");
  ASSERT_EQ(logins.size(), 1u);
  // Checked before it is dereferenced, since a body that does not decode yields nothing to read.
  ASSERT_TRUE(logins[0].As<pb::LogSrvLoginReq>());
  EXPECT_EQ(logins[0].As<pb::LogSrvLoginReq>()->appsecret(), secret);
  // The other half of the rule: hiding applies to the log text only, and the service receives the
  // real values.
  EXPECT_EQ(stub.Received("/pull").back().query, "AccessToken=" + token + "&Seq=2");
}

TEST(TesselRequestMasking, UrlLineDropsEveryTokenValueUpToTheNextAmpersand) {
  // In the third row the first value ends at the ampersand and the second at the end of the text,
  // so both are emptied while "a=1" stays. A URL without the parameter comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"https://h/pull?AccessToken=abc", "https://h/pull?AccessToken="},
      {"https://h/pull?AccessToken=abc&Seq=1", "https://h/pull?AccessToken=&Seq=1"},
      {"https://h/x?a=1&AccessToken=t1&AccessToken=t2", "https://h/x?a=1&AccessToken=&AccessToken="},
      {"https://h/pull?accesstoken=abc", "https://h/pull?accesstoken=abc"},
      {"https://h/login", "https://h/login"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(detail::UrlWithoutToken(url), shown);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
