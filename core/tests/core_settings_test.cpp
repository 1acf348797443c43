/*
 * Checks the settings reader from its merge rule up to typed sections, caching, placeholders and
 * errors. The merge tests work on YAML nodes directly. The others store a text with SetDocument,
 * call Build for a container and read sections through Settings() or by resolving the class. Texts
 * and section classes are put in place before Build; a text changed later takes effect after
 * ForceReload. Placeholder tests also set the application data path, which is static state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "fixtures/settings_fixture.h"

namespace ZuFramework {
namespace {

using testing::SettingsTextFixture;

// A style-free text of a node: mappings in order, sequences, scalars, ~ for null.
std::string Canon(const YAML::Node& node) {
  // Null is tested first, so a key without a value and one with a tilde look alike: "S: {a: }"
  // gives "{S: {a: ~}}".
  if (node.IsNull()) return "~";
  if (node.IsScalar()) return node.Scalar();
  std::string out = node.IsMap() ? "{" : "[";
  bool first = true;
  // In a mapping an entry is a key and value pair; in a sequence it is itself a node. Keys are
  // kept in document order, so two mappings that differ only in order do not compare equal.
  for (const auto& entry : node) {
    if (!first) out += ", ";
    first = false;
    out += node.IsMap() ? entry.first.Scalar() + ": " + Canon(entry.second) : Canon(entry);
  }
  return out + (node.IsMap() ? "}" : "]");
}
// Expected texts take the same route as results, so block or flow style and quoting do not affect
// a comparison.
std::string Canon(const std::string& text) {
  return Canon(YAML::Load(text));
}

// ---- merge rule

TEST(SettingsMergeTest, MergeTable) {
  // The mode entry is treated differently by case: merging {overrideMode: keep, b: 2} into an
  // existing section stores the entry, while a section that is new to the source is stored without
  // it. The value "replace" swaps in the override's section and drops the entry.
  struct Case {
    const char* name;
    const char* source;
    const char* override;
    const char* expected;
  } cases[] = {
      {"scalar replaces, other keys stay", "S: {luaDir: A, plugins: [Wox]}", "S: {luaDir: B}",
       "S: {luaDir: B, plugins: [Wox]}"},
      {"replace mode takes the override's section without the mode entry", "S: {luaDir: A, plugins: [Wox]}",
       "S: {overrideMode: replace, luaDir: B}", "S: {luaDir: B}"},
      {"another mode text merges and the mode entry goes into the source", "S: {a: 1}",
       "S: {overrideMode: keep, b: 2}", "S: {a: 1, overrideMode: keep, b: 2}"},
      {"new key gets the mapping without its mode entry", "{}", "S: {overrideMode: keep, a: 1}", "S: {a: 1}"},
      {"a null value is a value", "S: {a: 1}", "S: {a: }", "S: {a: ~}"},
      {"a tilde is a value", "S: {a: 1}", "S: {a: ~}", "S: {a: ~}"},
      {"a sequence replaces", "S: {a: [1, 2]}", "S: {a: [3]}", "S: {a: [3]}"},
      {"a scalar replaces a mapping", "S: {a: {b: 1}}", "S: {a: 5}", "S: {a: 5}"},
      {"a mapping replaces a scalar", "S: {a: 5}", "S: {a: {b: 1}}", "S: {a: {b: 1}}"},
      {"nested mappings merge", "S: {a: {b: 1, c: 2}}", "S: {a: {c: 3}}", "S: {a: {b: 1, c: 3}}"},
  };
  for (const auto& c : cases) {
    YAML::Node source = YAML::Load(c.source);
    // A source text without content would load as null; the merge is given a mapping to write into
    // instead.
    if (source.IsNull()) source = YAML::Node(YAML::NodeType::Map);
    // The merge changes source in place, which is why the result is read from that same node.
    ZuAbstractSettingsReader::OverrideWithNode(source, YAML::Load(c.override));
    EXPECT_EQ(Canon(source), Canon(std::string(c.expected))) << c.name;
  }
}

TEST(SettingsMergeTest, PriorityComparerOrdersByIntegerValue) {
  ZuAbstractSettingsReader::NodeValueComparer less;
  // Compared as text, "10" would come before "9"; this row fails if the comparer stops converting
  // to integers.
  EXPECT_TRUE(less(YAML::Load("9"), YAML::Load("10")));
  EXPECT_FALSE(less(YAML::Load("10"), YAML::Load("9")));
}

TEST(SettingsMergeTest, OnlyAnEntryWithoutANodeRemovesAKey) {
  YAML::Node source = YAML::Load("{a: 1, b: 2}");
  // An entry without a node removes its key, and a key that is not there, such as zz, is passed
  // over. A null YAML value is different: the merge table shows it being stored.
  ZuAbstractSettingsReader::OverrideWithEntries(source, {{"a", std::nullopt}, {"zz", std::nullopt}});
  EXPECT_EQ(Canon(source), Canon(std::string("{b: 2}")));
}

// ---- reading sections

class SettingsTest : public SettingsTextFixture {};

TEST_F(SettingsTest, GetReturnsOneCachedObjectPostDeserializedOnce) {
  Build();
  auto settings = Settings();
  auto a = settings->Get<ZuFrameworkSetting>();
  auto b = settings->Get<ZuFrameworkSetting>();
  // Resolving the class from the container must lead to the object that Get already cached, not to
  // a second one.
  auto c = container_->Resolve<ZuFrameworkSetting>();
  auto d = container_->Resolve<ZuFrameworkSetting>();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a, d);
  // The resolution comes from a list of two numbers, the first as x and the second as y.
  EXPECT_EQ(a->DesignResolution().x, 1080.f);
  EXPECT_EQ(a->DesignResolution().y, 1920.f);
  EXPECT_EQ(a->FullScreenTargetResolution().x, 1440.f);
  EXPECT_EQ(a->luaDir, "Lua");
}

// Fails in its first PostDeserialize and succeeds from the second on. The counter goes up before
// the throw, so the failing call is counted, and being static it has to be reset by the test.
struct Flaky : IZuSetting, IZuPostDeserialized {
  std::optional<std::string> name;
  static inline int calls = 0;
  void PostDeserialize() override {
    if (++calls == 1) throw std::runtime_error("first read fails");
  }
  static auto ZuFields() { return std::make_tuple(ZuFieldOf("name", &Flaky::name)); }
};

TEST_F(SettingsTest, FailingPostDeserializeCachesNothingAndTheNextGetTriesAgain) {
  Flaky::calls = 0;
  SetDocument("Flaky: {name: x}");
  // Registration comes before Build, because the installer makes its section bindings from the
  // classes registered by then.
  ZuRegisterSetting<Flaky>(Registry().Module("tests"), "Flaky", "Tests");
  Build();
  auto settings = Settings();
  EXPECT_THROW(settings->Get<Flaky>(), std::runtime_error);
  auto got = settings->Get<Flaky>();
  ASSERT_TRUE(got);
  // One failed call and one successful call. The count stays at 2 after the next Get, which shows
  // that the successful object was cached.
  EXPECT_EQ(Flaky::calls, 2);
  EXPECT_EQ(settings->Get<Flaky>(), got);
  EXPECT_EQ(Flaky::calls, 2);
}

TEST_F(SettingsTest, FrameworkSettingWithoutTwoResolutionEntriesFailsAndIsNotCached) {
  // Here designResolution has one entry instead of two; the next document leaves it out. Both give
  // the same kind of error.
  SetDocument("ZuFrameworkSetting: {designResolution: [1080], fullScreenTargetResolution: [1, 2]}");
  Build();
  auto settings = Settings();
  EXPECT_THROW(settings->Get<ZuFrameworkSetting>(), std::invalid_argument);
  SetDocument("ZuFrameworkSetting: {fullScreenTargetResolution: [1, 2]}");
  // SetDocument changes just the stored text. The reader keeps the document it has parsed until it
  // is told to reload.
  settings->ForceReload();
  EXPECT_THROW(settings->Get<ZuFrameworkSetting>(), std::invalid_argument);
  SetDocument(testing::kFrameworkSection);
  settings->ForceReload();
  // The same reader succeeds once the document is complete, so the earlier failures left nothing
  // behind in its cache.
  EXPECT_TRUE(settings->Get<ZuFrameworkSetting>());
}

// Counts its PostDeserialize calls. The counter is atomic because two reading threads could both
// arrive there.
struct Counted : IZuSetting, IZuPostDeserialized {
  std::optional<std::string> name;
  static inline std::atomic<int> calls{0};
  void PostDeserialize() override { ++calls; }
  static auto ZuFields() { return std::make_tuple(ZuFieldOf("name", &Counted::name)); }
};

class SettingsConcurrencyTest : public SettingsTextFixture {};

TEST_F(SettingsConcurrencyTest, TwoThreadsReadingAtOnceGetOneObject) {
  Counted::calls = 0;
  SetDocument("Counted: {name: x}");
  ZuRegisterSetting<Counted>(Registry().Module("tests"), "Counted", "Tests");
  Build();
  // Fetched before the threads start, so they compete in Get alone and not in the container.
  auto settings = Settings();
  // Each pointer is written by one thread and read after the joins, so the two need no lock.
  std::shared_ptr<Counted> a, b;
  std::thread t1([&] { a = settings->Get<Counted>(); });
  std::thread t2([&] { b = settings->Get<Counted>(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, b);
  // One call shows that the second thread did not build an object of its own that was then thrown
  // away.
  EXPECT_EQ(Counted::calls.load(), 1);
}

TEST_F(SettingsTest, GetsAndInjectionsShareOneObjectPostDeserializedOnce) {
  Counted::calls = 0;
  SetDocument("Counted: {name: x}");
  ZuRegisterSetting<Counted>(Registry().Module("tests"), "Counted", "Tests");
  Build();
  auto settings = Settings();
  auto a = settings->Get<Counted>();
  auto b = container_->Resolve<Counted>();
  auto c = container_->Resolve<Counted>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(settings->Get<Counted>(), a);
  EXPECT_EQ(a->name, "x");
  // Three reads through Get and two resolutions are behind this count, and the object was still
  // processed once.
  EXPECT_EQ(Counted::calls.load(), 1);
}

struct Pair {
  std::optional<std::string> Text;
  // The initial value is not zero, so a key missing from the document can be told from a number
  // read as zero.
  int Count = 3;
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("Text", &Pair::Text), ZuFieldOf("Count", &Pair::Count));
  }
};
struct Other {
  std::optional<std::string> Text;
  static auto ZuFields() { return std::make_tuple(ZuFieldOf("Text", &Other::Text)); }
};

TEST_F(SettingsTest, DottedNameReadsTheInnerMappingAndUnknownKeysAreIgnored) {
  SetDocument("Outer: {Inner: {Text: hi, unknownThing: 9}, Text: outer}");
  Build();
  auto settings = Settings();
  auto inner = settings->Get<Pair>("Outer.Inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->Text, "hi");
  EXPECT_EQ(inner->Count, 3);  // no key: the initial value stays
  // The cache also works for dotted names: the second read gives the same object.
  EXPECT_EQ(settings->Get<Pair>("Outer.Inner"), inner);
  // GetRaw follows the same dotted path but gives the node itself, so it can end at a scalar.
  EXPECT_EQ(settings->GetRaw("Outer.Text").Scalar(), "outer");
}

TEST_F(SettingsTest, CachedObjectOfAnotherClassGivesNothing) {
  SetDocument("Shared: {Text: a}");
  Build();
  auto settings = Settings();
  ASSERT_TRUE(settings->Get<Pair>("Shared"));
  // The name already holds a Pair. The text would suit Other as well, but the reader neither
  // converts nor reads again; it gives null, and no exception is thrown.
  EXPECT_EQ(settings->Get<Other>("Shared"), nullptr);
}

TEST_F(SettingsTest, UnknownKeysAndTopLevelOverrideModeAreIgnored) {
  // The two added keys are indented and so belong to the framework section, while "Deep" starts at
  // the margin and opens a section of its own.
  SetDocument(std::string(testing::kFrameworkSection) + "  unknownThing: 1\n  overrideMode: replace\n" +
              "Deep: {Inner: {overrideMode: keep, Text: t}}\n");
  Build();
  auto settings = Settings();
  EXPECT_TRUE(settings->Get<ZuFrameworkSetting>());
  EXPECT_FALSE(settings->Data()["ZuFrameworkSetting"]["overrideMode"].IsDefined());
  EXPECT_EQ(settings->Data()["Deep"]["Inner"]["overrideMode"].Scalar(), "keep");  // deeper ones stay
}

struct Modifier : IZuSettingRuntimeModifier {
  // Plain pointers that own nothing; they are compared for identity while the test holds the
  // section.
  std::vector<IZuSetting*> seen;
  bool postDeserialized = false;
  void OnSetting(IZuSetting& setting) override {
    seen.push_back(&setting);
    // Notes whether the resolution could already be read when the modifier was asked, the sign
    // that PostDeserialize had run by then.
    if (auto* f = dynamic_cast<ZuFrameworkSetting*>(&setting))
      postDeserialized = f->DesignResolution().x == 1080.f;
  }
};

TEST_F(SettingsTest, RuntimeModifiersAreAskedAfterEachFirstRead) {
  Registry().Module("tests").Class<Modifier>("Modifier", "Tests").Implements<IZuSettingRuntimeModifier>();
  auto& c = Build();
  // Bound after Build but before the first Get, which is when modifiers are asked.
  c.BindInterfacesAndSelfTo<Modifier>().AsSingle();
  auto settings = Settings();
  auto section = settings->Get<ZuFrameworkSetting>();
  settings->Get<ZuFrameworkSetting>();
  auto modifier = c.Resolve<Modifier>();
  // Two reads lead to one call, because the second read is answered from the cache.
  ASSERT_EQ(modifier->seen.size(), 1u);
  EXPECT_EQ(modifier->seen[0], section.get());
  EXPECT_TRUE(modifier->postDeserialized);
}

TEST_F(SettingsTest, ViewLayersDefaultToTheFourPairs) {
  Build();
  auto s = Settings()->Get<ZuFrameworkSetting>();
  // The rows below dereference the list, so the test stops here if it is missing.
  ASSERT_TRUE(s->viewLayers);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& p : *s->viewLayers) got.emplace_back(*p.Text, *p.Value);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"Scene", "Scene"}, {"Full Screen", "FullScreen"}, {"Popup", "Popup"}, {"Top", "Top"}}));
}

TEST_F(SettingsTest, DocumentValuesReplaceDefaultsAndNullTextReadsAsNone) {
  // The one layer given here takes the place of the four default layers instead of joining them.
  // The key zuLuaDir has no value, which reads as null and leaves the optional empty.
  SetDocument(std::string(testing::kFrameworkSection) +
              "  viewLayers: [{Text: A, Value: a}]\n  plugins: [Wox]\n  zuLuaDir:\n  openLuaSocket: true\n"
              "  gameConfigGetURL: {Test: t, Release: r}\n");
  Build();
  auto s = Settings()->Get<ZuFrameworkSetting>();
  ASSERT_EQ(s->viewLayers->size(), 1u);
  EXPECT_EQ(s->plugins, (std::vector<std::string>{"Wox"}));
  EXPECT_FALSE(s->zuLuaDir.has_value());
  EXPECT_TRUE(s->openLuaSocket);
  ASSERT_TRUE(s->gameConfigGetURL);
  // Sorted keys would put "Release" first, so "Test" at the front shows that the order of the
  // document is kept.
  EXPECT_EQ(s->gameConfigGetURL->begin()->first, "Test");  // document order
}

TEST_F(SettingsTest, PlaceholdersAreExpandedInTheListedFieldsOnly) {
  ZuSettings::SetApplicationDataPath("/proj/Assets");
  SetDocument(std::string(testing::kFrameworkSection) +
              "  zuLuaDir: $PROJECT_ROOT$\\Zu\n"
              "  generatedLuaInjectionPath: $PROJECT_ROOT$\\Inj\n"
              "  copyConfigDir: $APP_DATA_PATH$\\Copy\n"
              "  audioFilePaths: [$APP_DATA_PATH$/A]\n"
              "  protobufGeneratedPathsDict: {g: $PROJECT_ROOT$/g}\n"
              "  protobufIgnoreFilePatterns: [$PROJECT_ROOT$]\n");
  Build();
  auto s = Settings()->Get<ZuFrameworkSetting>();
  // Expansion also turns backslashes around: "$PROJECT_ROOT$\Zu" becomes "/proj/Zu".
  EXPECT_EQ(s->zuLuaDir, "/proj/Zu");
  // A field outside the expanded ones keeps both its placeholder and its backslash, so the slash
  // conversion belongs to the expansion and not to reading.
  EXPECT_EQ(s->generatedLuaInjectionPath, "$PROJECT_ROOT$\\Inj");
  EXPECT_EQ(s->copyConfigDir, "$APP_DATA_PATH$\\Copy");
  EXPECT_EQ(s->audioFilePaths, (std::vector<std::string>{"/proj/Assets/A"}));
  // In a text map the values are expanded one by one, as are the entries of the audioFilePaths
  // list above.
  EXPECT_EQ(s->protobufGeneratedPathsDict->at("g"), "/proj/g");
  EXPECT_EQ(s->protobufIgnoreFilePatterns, (std::vector<std::string>{"$PROJECT_ROOT$"}));
}

TEST_F(SettingsTest, ProcessPathPlaceHolderTable) {
  ZuSettings::SetApplicationDataPath("/proj/Assets");
  // Built from the current directory at run time, so the expectation holds wherever the tests are
  // started.
  const std::string pkg = (std::filesystem::current_path() / "Packages/com.zuvanti.framework.core").string();
  // No text stays no text, and backslashes are turned even without a placeholder. Replacement is
  // plain and repeated, and slashes are not merged: "/proj/Assets/y/" followed by "/proj/Assets"
  // gives "/proj/Assets/y//proj/Assets".
  struct Case {
    std::optional<std::string> raw, expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"a\\b\\c", "a/b/c"},
      {"$PROJECT_ROOT$\\x", "/proj/x"},
      {"$APP_DATA_PATH$/y/$APP_DATA_PATH$", "/proj/Assets/y//proj/Assets"},
      {"$ENGINE_PKG_RELATIVE_PATH$/Lua", "Packages/com.zuvanti.framework.core/Lua"},
      {"$ENGINE_PKG_PATH$", pkg},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZuSettings::ProcessPathPlaceHolder(c.raw), c.expected) << c.raw.value_or("none");
}

TEST_F(SettingsTest, EachFailureKind) {
  // Serves both tables below. In the first one read is null, because the failure comes before
  // there is a reader to call.
  struct Case {
    const char* name;
    std::optional<std::string> document;
    std::string section;
    std::function<void(ZuSettings&)> read;
    std::function<bool(std::exception_ptr)> expected;
  };
  // Only the type of the tag matters; an object is passed because these exception classes are not
  // all default constructible. The catch by reference accepts derived classes too.
  auto is = [](auto tag) {
    return [](std::exception_ptr p) {
      try {
        std::rethrow_exception(p);
      } catch (const decltype(tag)&) {
        return true;
      } catch (...) {
        return false;
      }
    };
  };
  // The lambda stores the pointer itself, which is fine for string literals since they live as
  // long as the program.
  auto get = [](const char* name) { return [name](ZuSettings& s) { s.Get<Pair>(name); }; };
  const Case onConstruct[] = {
      {"no resource", std::nullopt, "", nullptr, is(std::runtime_error(""))},
      {"not YAML", "a: [1, 2", "", nullptr, is(YAML::Exception(YAML::Mark(), ""))},
      {"no document", "", "", nullptr, is(std::out_of_range(""))},
      {"root not a mapping", "- 1\n- 2", "", nullptr, is(ZuSettingsInvalidCast(""))},
  };
  for (const auto& c : onConstruct) {
    SetDocument(c.document);
    // Kept outside the try, so the test also requires that installing succeeds with a document
    // that cannot be used.
    Build();
    std::exception_ptr error;
    try {
      Settings();
    } catch (...) {
      // The exception pointer keeps the thrown object alive after the handler, so that its type
      // can be tested later.
      error = std::current_exception();
    }
    ASSERT_TRUE(error) << c.name;
    EXPECT_TRUE(c.expected(error)) << c.name;
  }
  // In these rows the reader itself is created without error and Get fails. A missing step, as in
  // "A.X.Y", and a step into a scalar, as in "A.Text.Z", give different exception types.
  const Case onGet[] = {
      {"missing section", "A: {Text: a}", "", get("B"), is(ZuSettingsKeyNotFound(""))},
      {"missing path step", "A: {Text: a}", "", get("A.X.Y"), is(ZuSettingsKeyNotFound(""))},
      {"step into a scalar", "A: {Text: a}", "", get("A.Text.Z"), is(std::invalid_argument(""))},
      {"scalar where an object is needed", "A: 5", "", get("A"), is(ZuYamlReadError(""))},
      {"text where a number is needed", "A: {Count: many}", "", get("A"), is(ZuYamlReadError(""))},
      {"null where a number is needed", "A: {Count: ~}", "", get("A"), is(ZuYamlReadError(""))},
      {"mapping where text is needed", "A: {Text: {b: 1}}", "", get("A"), is(ZuYamlReadError(""))},
  };
  for (const auto& c : onGet) {
    SetDocument(c.document);
    Build();
    auto settings = Settings();
    std::exception_ptr error;
    try {
      c.read(*settings);
    } catch (...) {
      error = std::current_exception();
    }
    ASSERT_TRUE(error) << c.name;
    EXPECT_TRUE(c.expected(error)) << c.name;
  }
}

TEST_F(SettingsTest, InstallerWritesOneBindLinePerSectionClass) {
  ZuRegisterSetting<Flaky>(Registry().Module("tests"), "Flaky", "Tests");
  // Capturing starts before Build, because the lines are written while the installer runs.
  engine::ConsoleCapture console(false);
  Build();
  EXPECT_EQ(console.Messages(engine::LogType::Log),
            (std::vector<std::string>{
                ">> Auto bind ZuComponent -> ZuSettingsReaderRuntime As "
                "[ZuSettingsReaderRuntime,IZuSettingsReader] withId \"IZuSettingsReader_Runtime\" single",
                ">> ZuSettings bind 'IZuSetting' -> 'ZuFrameworkSetting'",
                ">> ZuSettings bind 'IZuSetting' -> 'ZuPlayerSettingAndroid'",
                ">> ZuSettings bind 'IZuSetting' -> 'Flaky'"}));
}

TEST_F(SettingsTest, PlayerSettingAndroidReadsItsFieldsAndExpandsOnlyTheKeystorePath) {
  ZuSettings::SetApplicationDataPath("/proj/Assets");
  SetDocument(
      "ZuPlayerSettingAndroid: {packageId: com.x, keystorePath: $PROJECT_ROOT$\\k.keystore, keystorePass: "
      "$PROJECT_ROOT$}");
  Build();
  auto s = Settings()->Get<ZuPlayerSettingAndroid>();
  EXPECT_EQ(s->packageId, "com.x");
  EXPECT_EQ(s->keystorePath, "/proj/k.keystore");
  // Holds the same placeholder as keystorePath but comes back unchanged, since the path is the
  // field that is expanded.
  EXPECT_EQ(s->keystorePass, "$PROJECT_ROOT$");
  EXPECT_FALSE(s->keyAliasPass);
}

}  // namespace
}  // namespace ZuFramework
