// The endpoint helpers: splitting, literal addresses, the address cache and
// the resolver's time limit, with an injected resolver.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/engine.h"
#include "net/utility_endpoint.h"
#include "test_helpers.h"

namespace ZuFramework {
namespace {

using Address = UtilityEndpoint::Address;

struct EndPointCase {
  const char* text;
  const char* host;
  int port;  // 0: an error
};

TEST(UtilityEndpointParse, EndPointTable) {
  const EndPointCase cases[] = {
      {"10.0.0.5:7001", "10.0.0.5", 7001},
      {"somehost", "somehost", 80},
      {"myhttpsgateway", "myhttpsgateway", 443},
      {"ws://somehost:7001", "ws://somehost", 7001},
      {"::1:7001", "::1", 7001},
      {":7001", "", 7001},
      {"host:1", "host", 1},
      {"host:65535", "host", 65535},
      {"wss://somehost", nullptr, 0},  // splits at the scheme's colon: port text "//somehost"
      {"host:0", nullptr, 0},
      {"host:65536", nullptr, 0},
      {"host:-1", nullptr, 0},
      {"host:", nullptr, 0},
      {"host:70a", nullptr, 0},
      {"host: 70", nullptr, 0},
      {"host:+70", nullptr, 0},
      {"host:99999999999999999999", nullptr, 0},
  };
  for (const EndPointCase& c : cases) {
    if (c.port == 0) {
      EXPECT_THROW(UtilityEndpoint::ParseEndPoint(c.text), std::invalid_argument) << c.text;
      continue;
    }
    auto [host, port] = UtilityEndpoint::ParseEndPoint(c.text);
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

// A resolver the test answers by hand.
class ManualResolver {
 public:
  std::vector<Address> Resolve(const std::string& name) {
    std::unique_lock lock(mutex_);
    names_.push_back(name);
    ++calls_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ > 0 || failWith_; });
    if (failWith_) throw std::runtime_error(*failWith_);
    --released_;
    return answer_;
  }
  void Release(std::vector<Address> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    ++released_;
    changed_.notify_all();
  }
  void FailAll(std::string message) {
    std::lock_guard lock(mutex_);
    failWith_ = std::move(message);
    changed_.notify_all();
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Address> answer_;
  std::vector<std::string> names_;
  std::optional<std::string> failWith_;
  int released_ = 0;
  int calls_ = 0;
};

class UtilityEndpointLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    UtilityEndpoint::ResetForTests();
    UtilityEndpoint::SetResolver([r = resolver](const std::string& name) { return r->Resolve(name); });
  }
  void TearDown() override {
    resolver->FailAll("test over");  // frees any worker still waiting
    UtilityEndpoint::ResetForTests();
  }
  template <class T>
  void RunUntilDone(const tasks::Task<T>& task, double capSeconds = 5) {
    engine.TickUntil([&] { return task.IsCompleted(); }, capSeconds);
  }
  bool WaitForCalls(int n) {
    return engine.TickUntil([&] { return resolver->calls() >= n; }, 5);
  }

  std::shared_ptr<ManualResolver> resolver = std::make_shared<ManualResolver>();
  engine::Engine engine{engine::EngineOptions().WithVirtualClock(true)};
};

TEST_F(UtilityEndpointLookup, LiteralAddressesNeedNoLookup) {
  for (const char* text : {"10.0.0.5", "127.0.0.1", "::1", "fe80::1"}) {
    auto task = UtilityEndpoint::ParseIPAddress(text);
    ASSERT_TRUE(task.IsCompleted()) << text;
    EXPECT_EQ(task.Result()->to_string(), text);
  }
  EXPECT_EQ(resolver->calls(), 0);
}

TEST_F(UtilityEndpointLookup, SchemePrefixesAreStrippedAndTheAnswerIsCachedUnderTheWholeText) {
  auto task = UtilityEndpoint::ParseIPAddress("ws://somehost");
  ASSERT_TRUE(WaitForCalls(1));
  EXPECT_EQ(resolver->names(), std::vector<std::string>{"somehost"});
  resolver->Release({boost::asio::ip::make_address("10.1.2.3"), boost::asio::ip::make_address("10.9.9.9")});
  RunUntilDone(task);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result()->to_string(), "10.1.2.3");  // the first answer
  EXPECT_EQ(UtilityEndpoint::CachedAddress("ws://somehost")->to_string(), "10.1.2.3");
  EXPECT_FALSE(UtilityEndpoint::CachedAddress("somehost"));
}

TEST_F(UtilityEndpointLookup, ALateAnswerTimesOutButFillsTheCacheForTheNextAttempt) {
  auto first = UtilityEndpoint::ParseDNS("somehost");
  ASSERT_TRUE(WaitForCalls(1));
  engine.RunFor(2.9);
  EXPECT_FALSE(first.IsCompleted());
  engine.RunFor(0.2);  // 3 s of game time have passed
  ASSERT_TRUE(first.IsCompleted());
  EXPECT_FALSE(first.Result().has_value());
  resolver->Release({boost::asio::ip::make_address("10.0.0.7")});
  engine.TickUntil([] { return UtilityEndpoint::CachedAddress("somehost").has_value(); }, 5);
  // The next attempt finds the address at once and refreshes it in the background.
  auto second = UtilityEndpoint::ParseIPAddress("somehost");
  ASSERT_TRUE(second.IsCompleted());
  EXPECT_EQ(second.Result()->to_string(), "10.0.0.7");
  ASSERT_TRUE(WaitForCalls(2));
  resolver->Release({boost::asio::ip::make_address("10.0.0.8")});
  engine.TickUntil([] { return UtilityEndpoint::CachedAddress("somehost")->to_string() == "10.0.0.8"; }, 5);
  EXPECT_EQ(UtilityEndpoint::CachedAddress("somehost")->to_string(), "10.0.0.8");
}

TEST_F(UtilityEndpointLookup, ATimeOutReturnsAnEarlierCachedAddress) {
  UtilityEndpoint::CacheAddress("slowhost", boost::asio::ip::make_address("10.0.0.1"));
  auto task = UtilityEndpoint::ParseDNS("slowhost");
  engine.RunFor(3.1);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result()->to_string(), "10.0.0.1");
}

TEST_F(UtilityEndpointLookup, TheTimeLimitIsScaledGameTime) {
  auto task = UtilityEndpoint::ParseDNS("pausedhost");
  engine.SetTimeScale(0);
  engine.RunFor(10);
  EXPECT_FALSE(task.IsCompleted());
  engine.SetTimeScale(1);
  engine.RunFor(3.1);
  EXPECT_TRUE(task.IsCompleted());
}

TEST_F(UtilityEndpointLookup, AnEmptyAnswerGivesNone) {
  auto task = UtilityEndpoint::ParseIPAddress("nohost");
  ASSERT_TRUE(WaitForCalls(1));
  resolver->Release({});
  RunUntilDone(task);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.Result().has_value());
}

TEST_F(UtilityEndpointLookup, AResolverFailureBeforeTheLimitFailsTheLookup) {
  auto task = UtilityEndpoint::ParseDNS("badhost");
  ASSERT_TRUE(WaitForCalls(1));
  resolver->FailAll("no such host");
  RunUntilDone(task);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_THROW(task.Result(), std::runtime_error);
}

TEST(UtilityEndpointSystem, SystemResolverFindsLocalhost) {
  auto found = UtilityEndpoint::SystemResolve("localhost");
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(found.front().is_loopback());
}

}  // namespace
}  // namespace ZuFramework
