// The kit's generic utilities: lazy values, singletons, time-limited values
// on a controlled uptime, and the small helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "core/zu_argument_error.h"
#include "tessel/collection_extensions.h"
#include "tessel/string_builder_extensions.h"
#include "tessel/zu_crypto_utils.h"
#include "tessel/zu_file_utils.h"
#include "tessel/zu_lazy_data.h"
#include "tessel/zu_singleton.h"
#include "tessel/zu_time_limit_cache.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

// Runs `body` on `n` threads released together.
void OnThreads(int n, const std::function<void(int)>& body) {
  // The count equals the number of threads started below, so the last arrival opens the latch for
  // all of them; with fewer threads the others would wait forever.
  std::latch start(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      // Without this wait an early thread could finish its body before the next one exists, and
      // the tests would not exercise simultaneous first calls. An exception that leaves the body
      // ends the process, so a body that can throw must catch.
      start.arrive_and_wait();
      body(i);
    });
  // Joining before the return keeps the latch and the body alive for the threads, which hold them
  // by reference, and lets the caller read plain results without a lock.
  for (auto& t : threads) t.join();
}

// ---- ZuLazyData

TEST(ZuLazyDataTest, ConcurrentFirstReadsShareOneRunOfTheFactory) {
  ZuLazyData data;
  std::atomic<int> runs{0};
  data.AddLazy("facts", [&] {
    ++runs;
    for (int i = 0; i < 10000; ++i) std::this_thread::yield();  // keeps the others arriving meanwhile
    return std::make_shared<int>(42);
  });
  // Sized up front and not resized while the threads run: each thread writes its own slot, so no
  // lock is needed.
  std::vector<std::shared_ptr<int>> seen(16);
  OnThreads(16, [&](int i) { seen[i] = data.Get<std::shared_ptr<int>>("facts"); });
  EXPECT_EQ(runs.load(), 1);
  // Comparing shared pointers compares identity. A second run of the factory would also give 42,
  // but in another object.
  for (const auto& value : seen) EXPECT_EQ(value, seen[0]) << "every reader gets the one value made";
  EXPECT_EQ(*seen[0], 42);
  EXPECT_FALSE(data.HasFactory("facts"));
}

// The first read passes on the factory's error although it offers the default 5. Later reads find
// nothing under the key and return whatever default they bring, 5 and then 6, so a default is not
// stored.
TEST(ZuLazyDataTest, AFailingFactoryLeavesNeitherValueNorFactory) {
  ZuLazyData data;
  int runs = 0;
  // The return type is spelled out because a body that only throws would be deduced as void, and
  // the key would not be an int.
  data.AddLazy("broken", [&]() -> int {
    ++runs;
    throw std::runtime_error("no facts");
  });
  EXPECT_THROW(data.Get<int>("broken", 5), std::runtime_error);
  EXPECT_EQ(data.Get<int>("broken", 5), 5);
  EXPECT_EQ(data.Get<int>("broken", 6), 6);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(data.HasValue("broken"));
  EXPECT_FALSE(data.HasFactory("broken"));
}

TEST(ZuLazyDataTest, ReadersOfAFailingFactoryGetItsErrorOrLaterTheDefault) {
  ZuLazyData data;
  std::atomic<int> runs{0};
  data.AddLazy("broken", [&]() -> int {
    ++runs;
    for (int i = 0; i < 10000; ++i) std::this_thread::yield();
    throw std::runtime_error("no facts");
  });
  // How the eight readers split depends on timing: 8 errors and 0 defaults is as valid as 1 and 7.
  // The reader that runs the factory gets its error, hence at least one.
  std::atomic<int> errors{0}, defaults{0};
  OnThreads(8, [&](int) {
    try {
      // Any value other than the default goes uncounted, so it would show as a sum below 8.
      if (data.Get<int>("broken", -1) == -1) ++defaults;
    } catch (const std::runtime_error&) {
      ++errors;
    }
  });
  EXPECT_EQ(runs.load(), 1);
  EXPECT_GE(errors.load(), 1);
  EXPECT_EQ(errors + defaults, 8) << "a late reader finds no factory and gets the default";
}

TEST(ZuLazyDataTest, DefaultsAndEmptyValues) {
  ZuLazyData data;
  EXPECT_EQ(data.Get("unknown", 7), 7);
  // With no default given, a missing key yields the type's zero value.
  EXPECT_EQ(data.Get<int>("unknown"), 0);
  EXPECT_FALSE(data.HasValue("unknown"));
  EXPECT_FALSE(data.HasFactory("unknown"));

  int runs = 0;
  data.AddLazy("empty", [&] {
    ++runs;
    return std::string();
  });
  EXPECT_EQ(data.Get<std::string>("empty", "default"), "");
  EXPECT_EQ(data.Get<std::string>("empty", "default"), "") << "a stored empty value is a value";
  EXPECT_EQ(runs, 1);
}

TEST(ZuLazyDataTest, TheFirstRegistrationStaysAndGetOrCreateUsesItsOwnFactory) {
  ZuLazyData data;
  data.AddLazy("k", [] { return 1; });
  data.AddLazy("k", [] { return 2; });
  EXPECT_EQ(data.Get<int>("k"), 1);
  // The key's factory is gone after the read, yet the stored value still blocks a new
  // registration.
  data.AddLazy("k", [] { return 3; });  // after the read: ignored
  EXPECT_EQ(data.Get<int>("k"), 1);
  EXPECT_FALSE(data.HasFactory("k"));

  // The registered factory would give 10. GetOrCreate passes it over, stores the 20 from its own
  // argument and drops the registration, so the later plain read also sees 20.
  data.AddLazy("other", [] { return 10; });
  int runs = 0;
  auto make = [&] {
    ++runs;
    return 20;
  };
  EXPECT_EQ(data.GetOrCreate<int>("other", make), 20);
  EXPECT_EQ(data.GetOrCreate<int>("other", make), 20);
  EXPECT_EQ(data.Get<int>("other"), 20);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(data.HasFactory("other")) << "a key keeps only its value once it has one";

  auto factory = std::make_shared<ConstructorFactory<std::string>>();
  // The arguments are held until the value is first read, then go to the string constructor that
  // takes a count and a character: 3 and 'x' give "xxx".
  factory->WithArgs(std::size_t{3}, 'x');
  data.AddLazy<std::string>("made", factory);
  // A factory object makes a shared pointer, so the key's type is the pointer and not the string
  // itself. Both reads must name it that way.
  auto made = data.Get<std::shared_ptr<std::string>>("made");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*made, "xxx");
  EXPECT_EQ(data.Get<std::shared_ptr<std::string>>("made"), made);
}

TEST(ZuLazyDataTest, AReadAsAnotherTypeIsATypeError) {
  ZuLazyData data;
  int runs = 0;
  // The key's type comes from the lambda's return type, here int, and is known before the factory
  // has run.
  data.AddLazy("count", [&] {
    ++runs;
    return 3;
  });
  try {
    data.Get<std::string>("count");
    ADD_FAILURE() << "no error";
  } catch (const ZuTypeError& e) {
    // The match stops after "std::" because the full spelling of the string type differs between
    // standard libraries.
    EXPECT_NE(std::string(e.what()).find("\"count\" holds int, read as std::"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(runs, 0) << "the factory waits for a reader of its own type";
  EXPECT_EQ(data.Get<int>("count"), 3);
  // No conversion is tried, not even from int to long. The refused GetOrCreate below leaves the
  // stored 3 in place, as the last read shows.
  EXPECT_THROW(data.Get<long>("count"), ZuTypeError);
  EXPECT_THROW(data.GetOrCreate<double>("count", [] { return 1.0; }), ZuTypeError);
  EXPECT_EQ(data.Get<int>("count"), 3);
}

// ---- ZuSingleton

struct Counted {
  Counted() { ++made; }
  // Shared by the whole process and raised from several threads, hence atomic; a test that counts
  // has to reset it first.
  static inline std::atomic<int> made{0};
};
struct Made {
  // The number tells who built the object: 0 for plain construction, 9 or 2 for the factories in
  // the test.
  int id = 0;
};

// Singletons outlive a test, so the destructor forgets both types used here and the next test
// starts with none. Destroying a type that has no instance just returns null.
class ZuSingletonTest : public ::testing::Test {
 protected:
  ~ZuSingletonTest() override {
    ZuSingleton::DestroySingleton<Counted>();
    ZuSingleton::DestroySingleton<Made>();
  }
};

TEST_F(ZuSingletonTest, GetDestroyGetMakesANewInstance) {
  auto first = ZuSingleton::GetInstance<Made>();
  EXPECT_TRUE(ZuSingleton::HasInstance<Made>());
  EXPECT_EQ(ZuSingleton::GetInstance<Made>([](std::type_index) { return std::make_shared<Made>(Made{9}); }),
            first)
      << "a later factory is ignored";
  auto destroyed = ZuSingleton::DestroySingleton<Made>();
  EXPECT_EQ(destroyed, first) << "forgotten, not shut down";
  EXPECT_FALSE(ZuSingleton::HasInstance<Made>());
  EXPECT_EQ(ZuSingleton::DestroySingleton<Made>(), nullptr);

  // A type_index has no empty state, so the optional stands for "factory not called yet".
  std::optional<std::type_index> askedFor;
  auto second = ZuSingleton::GetInstance<Made>([&](std::type_index type) {
    askedFor = type;
    return std::make_shared<Made>(Made{2});
  });
  // The test still holds the first object, so the second cannot reuse its address and the pointers
  // can be compared reliably.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->id, 2);
  EXPECT_EQ(askedFor, std::type_index(typeid(Made)));

  ZuSingleton::DestroySingleton<Made>();
  EXPECT_THROW(ZuSingleton::GetInstance<Made>(
                   [](std::type_index) -> std::shared_ptr<Made> { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_FALSE(ZuSingleton::HasInstance<Made>()) << "a failed factory stores nothing";
  ConstructorFactory<Made> factory;
  EXPECT_EQ(ZuSingleton::GetInstance<Made>(factory)->id, 0);
}

TEST_F(ZuSingletonTest, ConcurrentFirstCallersShareOneInstance) {
  // Must come before the threads start, since the counter keeps its value from earlier
  // constructions.
  Counted::made = 0;
  std::vector<std::shared_ptr<Counted>> seen(16);
  OnThreads(16, [&](int i) { seen[i] = ZuSingleton::GetInstance<Counted>(); });
  EXPECT_EQ(Counted::made.load(), 1);
  for (const auto& instance : seen) EXPECT_EQ(instance, seen[0]);
}

// ---- Time-limited values, on the stand-alone bridge's uptime (the UTC clock)

std::atomic<std::int64_t> g_now{0};

// On this platform the uptime is read from the UTC clock, which the fixture replaces with g_now.
// Setting that one number therefore moves the time by which values expire, and no test has to
// sleep.
class TimeLimitTest : public testing::KitTest {
 protected:
  TimeLimitTest() {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
    ZuTimeUtils::SetUtcClock([] { return g_now.load(); });
    At(0);
  }
  // Sets a point counted from U rather than advancing: At(1000) after At(500) means 1000, and a
  // smaller number turns the clock back.
  static void At(std::int64_t ms) { g_now = U + ms; }
  static constexpr std::int64_t U = 1'700'000'000'000;
};

TEST_F(TimeLimitTest, AValueIsValidThroughItsLastMillisecondAndRevivedByUpdate) {
  // Stored at 0 with a period of 1000 ms, so an age of exactly 1000 still counts as valid and 1001
  // does not.
  ZuTimeLimitData<std::string> token("abc", 1000);
  At(1000);
  EXPECT_FALSE(token.isExpired());
  EXPECT_EQ(token.data(), "abc");
  At(1001);
  EXPECT_TRUE(token.isExpired());
  EXPECT_EQ(token.data(), "");
  At(500);  // the clock back: no longer expired, but the value was dropped
  EXPECT_EQ(token.data(), "");
  At(2000);
  // The new value is stamped at 2000 and keeps the 1000 ms period, so it lasts through 3000.
  token.UpdateData("def");
  At(3000);
  EXPECT_EQ(token.data(), "def") << "the old period again";
  At(3001);
  EXPECT_TRUE(token.isExpired());

  ZuTimeLimitData<int> never;
  EXPECT_TRUE(never.isExpired());
  // The clock stands at 3001 for both calls. An age of 0 does not exceed a period of 0, so the
  // value can still be read.
  never.data(5);  // the setter gives the value a store time, period 0
  EXPECT_EQ(never.data(), 5);
  never.Clear();
  EXPECT_TRUE(never.isExpired());
}

TEST_F(TimeLimitTest, GetOrAddRunsItsFactoryAgainOnlyAfterExpiry) {
  ZuTimeLimitCache<std::string, int> cache(1000);
  int runs = 0;
  // Returns the number of the run, so the cached value itself shows which call of the factory made
  // it.
  auto count = [&](const std::string&) { return ++runs; };
  EXPECT_EQ(cache.GetOrAdd("k", count), 1);
  At(1000);
  EXPECT_EQ(cache.GetOrAdd("k", count), 1);
  At(1001);
  EXPECT_FALSE(cache.ContainsKey("k"));
  EXPECT_EQ(cache.Count(), 1u) << "an expired entry stays";
  EXPECT_EQ(cache.GetOrAdd("k", count), 2);
  // The second value was stored at 1001, so this is its last valid millisecond: the update
  // function still gets the old 2 and returns 20.
  At(2001);
  EXPECT_EQ(
      cache.AddOrUpdate(
          "k", [](const std::string&) { return -1; }, [](const std::string&, int old) { return old * 10; }),
      20);
  // This is 1001 ms after the update, so the entry has expired. It is treated as absent and the
  // add function supplies -1 instead of the update function receiving 20.
  At(3002);
  EXPECT_EQ(
      cache.AddOrUpdate(
          "k", [](const std::string&) { return -1; }, [](const std::string&, int old) { return old * 10; }),
      -1);
}

TEST_F(TimeLimitTest, ConditionalOperationsFollowTheLiveValue) {
  ZuTimeLimitCache<std::string, std::shared_ptr<int>> cache(1000);
  auto live = std::make_shared<int>(1);
  cache.SetValue("k", live);

  // The expected old value is compared by pointer, so the caller must pass the very object it read
  // before.
  EXPECT_FALSE(cache.TryUpdate("k", std::make_shared<int>(1), std::make_shared<int>(2)))
      << "an equal value is not the same object";
  EXPECT_EQ(cache.GetValue("k"), live);
  EXPECT_FALSE(cache.TryAdd("k", [](const std::string&) { return std::make_shared<int>(3); }));
  auto next = std::make_shared<int>(4);
  EXPECT_TRUE(cache.TryUpdate("k", live, next));
  EXPECT_EQ(cache.GetValue("k"), next);

  EXPECT_FALSE(cache.TryUpdate("new", live, next)) << "an absent key takes only the empty old value";
  // Null is the empty value of this pointer type, so it matches an absent key and the call adds
  // the entry, stamped at 0.
  EXPECT_TRUE(cache.TryUpdate("new", nullptr, next));

  At(1001);
  // Filled beforehand so that the null after the failed read proves the output was cleared.
  std::shared_ptr<int> out = live;
  EXPECT_FALSE(cache.TryGetValue("k", out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(cache.TryUpdate("k", next, live)) << "expired";
  // An expired entry does not block an add, unlike the live one above.
  EXPECT_TRUE(cache.TryAdd("k", [&](const std::string&) { return live; }));
  EXPECT_TRUE(cache.TryGetValue("k", out));
  EXPECT_EQ(out, live);
  EXPECT_TRUE(cache.TryRemove("k", out));
  EXPECT_EQ(out, live);
  // The entry was stored at 0 and is too old at 1001. It leaves the cache all the same, but its
  // value is not handed out, so the count drops to 0.
  EXPECT_FALSE(cache.TryRemove("new", out)) << "removed, but expired";
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(cache.Count(), 0u);
}

// ---- Small helpers

TEST(TesselHelpersTest, ThePoolAndFactoriesUnderTheKitsNames) {
  auto factory = std::make_shared<ConstructorFactory<ZuStringBuilder>>();
  // The argument stays with the factory and is used for each Create, so both builders start with
  // this capacity.
  factory->WithArgs(8192);
  std::unique_ptr<ZuStringBuilder> a = factory->Create(), b = factory->Create();
  EXPECT_NE(a, b);
  EXPECT_GE(a->text.capacity(), 8192u);

  ZuPool<ZuStringBuilder> pool(factory, 0, 100);
  IZuPool<ZuStringBuilder>& asInterface = pool;
  // The pool takes ownership; the local pointer is empty from here on.
  asInterface.Recycle(std::move(a));
  EXPECT_NE(asInterface.Retrive(), nullptr);
  EXPECT_THROW(ZuPool<ZuStringBuilder>(factory, 5, 3), std::invalid_argument);
}

TEST(TesselHelpersTest, Md5OfAFileMatchesOpenssl) {
  fixtures::TempFolder temp;
  const auto file = temp.path() / "log.qz";
  fixtures::WriteFile(file, fixtures::PatternBytes(200000, 7));
  std::string expected;
  {
    // With -r the tool prints the digest first and the file name after it, so the first 32
    // characters are the digest. The test needs openssl on the path.
    FILE* out = popen(("openssl md5 -r '" + file.string() + "'").c_str(), "r");
    ASSERT_NE(out, nullptr);
    // One byte more than the digest, all zero, so the text is terminated when it is assigned
    // below.
    char digest[33] = {};
    ASSERT_EQ(fread(digest, 1, 32, out), 32u);
    pclose(out);
    expected = digest;
  }
  EXPECT_EQ(ZuCryptoUtils::MD5File32(file.string()), expected);
  EXPECT_EQ(ZuCryptoUtils::MD5File16(file.string()), expected.substr(8, 16));
  // The full digest of "abc" is 900150983cd24fb0d6963f7d28e17f72; dropping eight digits at each
  // end leaves this.
  EXPECT_EQ(ZuCryptoUtils::MD5EncodeString16("abc"), "3cd24fb0d6963f7d");

  const std::string missing = (temp.path() / "missing").string();
  EXPECT_EQ(ZuCryptoUtils::MD5File32(missing), "");
  // The 32 form reports a missing file as an empty string, which has no digits 8 to 23 to cut out.
  EXPECT_THROW(ZuCryptoUtils::MD5File16(missing), std::out_of_range);
}

TEST(TesselHelpersTest, AppendFixedWidthPadsToAtLeastTheWidth) {
  struct Case {
    std::optional<std::string_view> msg;
    int width;
    bool left;
    std::string_view fill;
    std::string expected;
  };
  // The flag puts the padding on the left. A missing message is written as "null", so width 6
  // needs two dots. The fill is repeated whole: "ab" lacks 3 characters, and "-=" twice gives 4.
  // An empty fill adds nothing. The accented text is 3 characters in 5 bytes, so width 5 still
  // takes two fills.
  const Case cases[] = {
      {std::nullopt, 6, true, ".", "..null"},
      {"ab", 5, false, ".", "ab..."},
      {"ab", 5, true, "-=", "-=-=ab"},  // one fill past the width at most
      {"ab", 5, true, "", "ab"},
      {"abcdef", 3, true, ".", "abcdef"},
      {"\xc3\xa9t\xc3\xa9", 5, false, "\xc2\xb7",
       "\xc3\xa9t\xc3\xa9\xc2\xb7\xc2\xb7"},  // characters, not bytes
  };
  for (const Case& c : cases) {
    // The bracket shows that the helper appends and that existing text does not count toward the
    // width.
    std::string sb = "[";
    StringBuilderExtensions::AppendFixedWidth(sb, c.msg, c.width, c.left, c.fill);
    EXPECT_EQ(sb, "[" + c.expected) << (c.msg ? *c.msg : "null") << " width " << c.width;
  }
  ZuStringBuilder builder(16);
  StringBuilderExtensions::AppendFixedWidth(builder, "7", 3, true, "0").text += "!";
  EXPECT_EQ(builder.text, "007!");
}

TEST(TesselHelpersTest, Base64AndHexDecodeWithClearErrors) {
  // The length is given because the first byte is zero; without it the string would be empty.
  const std::string bytes("\x00\x01\xfe\xff kit", 8);
  const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
  EXPECT_EQ(ZuCryptoUtils::Base64Decode(ZuFramework::ZuCryptoUtils::Base64Encode(raw)), raw);
  EXPECT_EQ(ZuCryptoUtils::Base64Decode("AAH+/yBraXQ="), raw);
  EXPECT_EQ(ZuCryptoUtils::HexStringDecode("0001FEff206b6974"), raw);
  EXPECT_TRUE(ZuCryptoUtils::HexStringDecode("").empty());

  struct Bad {
    bool hex;
    const char* text;
  };
  // In order: a group short of four characters, a character outside the Base64 alphabet, an odd
  // number of hex digits, and a letter past f.
  const Bad cases[] = {{false, "AAH"}, {false, "AA*="}, {true, "0"}, {true, "0g"}};
  for (const Bad& c : cases) {
    try {
      c.hex ? ZuCryptoUtils::HexStringDecode(c.text) : ZuCryptoUtils::Base64Decode(c.text);
      ADD_FAILURE() << c.text << ": no error";
    } catch (const ZuFramework::ZuArgumentError& e) {
      EXPECT_EQ(e.ParamName(), "text") << c.text;
    }
  }
}

TEST(TesselHelpersTest, PersistDirectoriesAreMadeUnderTheDataFolder) {
  // No fixture resets the kit here. The first call below expects an error because no data path has
  // been set yet.
  testing::ResetKit();
  engine::ConsoleCapture console(false);
  EXPECT_THROW(ZuFileUtils::GetOrCreatePersistDirectory("Logs"), std::logic_error);
  fixtures::TempFolder temp;
  TesselCoreConfig::SetApplicationPersistentDataPath(temp.path().string());

  const auto made = ZuFileUtils::GetOrCreatePersistDirectory("Logs/player");
  EXPECT_TRUE(made.is_directory());
  EXPECT_EQ(made.path(), temp.path() / "Logs/player");
  EXPECT_TRUE(console.Contains("Create directory " + (temp.path() / "Logs/player").string()));
  // Empties the capture so that the check below sees only the second call, which finds the
  // directory and logs no creation.
  console.Clear();
  EXPECT_TRUE(ZuFileUtils::GetOrCreatePersistDirectory("Logs/player").is_directory());
  EXPECT_FALSE(console.Contains("Create directory"));

  // A plain file with the wanted name is an error; it is not replaced by a directory.
  fixtures::WriteFile(temp.path() / "taken", "a file");
  EXPECT_THROW(ZuFileUtils::GetOrCreatePersistDirectory("taken"), std::filesystem::filesystem_error);
  // The configured path points into the temporary folder, so it must not carry over to later
  // tests.
  testing::ResetKit();
}

TEST(TesselHelpersTest, ClearEmptiesTheKitsQueue) {
  ZuActionQueue queue;
  int ran = 0;
  for (int i = 0; i < 3; ++i) queue.Enqueue([&] { ++ran; });
  // If clearing ran the actions to empty the queue, the counter would stand at 3.
  CollectionExtensions::Clear(queue);
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(ran, 0) << "taken out, not run";
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
