/*
 * Checks how plugins are started, looked up, destroyed and written as JSON, and how the Lua
 * configuration is filled from the framework section of the settings document. The fixture
 * registers three plugin classes; BuildFramework then installs the runtime bindings into a fresh
 * container and resolves the context, after which a test binds the plugins it needs and calls
 * Initialize on the manager. Starting plugins append to the shared g_started, so its order is the
 * start order. The JSON tests need no container and work on a plugin made on the stack.
 */
#include <gtest/gtest.h>

#include "core/lua_config.h"
#include "core/zu_context.h"
#include "core/zu_plugin.h"
#include "engine/engine.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"

namespace ZuFramework {
namespace {

// An entry is the plugin's id followed by its template number, so First with the default id leaves
// "A1". It outlives a test, which is why SetUp empties it.
std::vector<std::string> g_started;

struct Inner {
  std::optional<std::string> Text;
  std::optional<std::string> Value;
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("Text", &Inner::Text), ZuFieldOf("Value", &Inner::Value));
  }
};
// Brings together optional text, an optional list, plain values, a nested object and an optional
// map. The order in ZuFields, not the declaration order, is what the expected JSON follows; here
// the two agree.
struct PluginConfig {
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> list;
  bool flag = false;
  float ratio = 0.1f;
  Inner inner;
  std::optional<ZuTextMap> map;
  static auto ZuFields() {
    using C = PluginConfig;
    return std::make_tuple(ZuFieldOf("name", &C::name), ZuFieldOf("list", &C::list),
                           ZuFieldOf("flag", &C::flag), ZuFieldOf("ratio", &C::ratio),
                           ZuFieldOf("inner", &C::inner), ZuFieldOf("map", &C::map));
  }
};

// N turns one body into distinct classes, which registration and binding by type need. The default
// id does not depend on N, so two different plugins can share the id "A".
template <int N>
class TestPlugin : public ZuPluginBase {
 public:
  explicit TestPlugin(std::string id = "A") : ZuPluginBase(std::move(id)) {}
  void OnInitialize() override {
    ZuPluginBase::OnInitialize();
    // Recorded before the throw below, so a failing plugin still appears in the list.
    g_started.push_back(Id() + std::to_string(N));
    if (failing) throw std::runtime_error("plugin start failed");
  }
  bool failing = false;
};
using First = TestPlugin<1>;
using Second = TestPlugin<2>;
using Third = TestPlugin<3>;

class PluginsTest : public testing::SettingsTextFixture {
 protected:
  void SetUp() override {
    SettingsTextFixture::SetUp();
    g_started.clear();
    auto& m = Registry().Module("tests");
    // First and Second differ in namespace, and the log shows it: the line of First carries the
    // [Zu] tag, the line of Second does not.
    m.Class<First>("First", "ZuFramework.Tests").Base<ZuPluginBase>();
    m.Class<Second>("Second", "Tests").Base<ZuPluginBase>();
    m.Class<Third>("Third", "ZuFramework.Tests").Base<ZuPluginBase>();
  }
  void TearDown() override {
    // The container was built on Registry(), so it goes before the base fixture tears down.
    container_.reset();
    SettingsTextFixture::TearDown();
  }
  // The framework's own bindings, as the start-up's runtime installer makes them.
  di::Container& BuildFramework() {
    container_ = std::make_unique<di::Container>(Registry());
    ZuRuntimeInstaller::ComponentClasses classes;
    // Both classes must be registered with a ZuComponentAttribute, since the result of
    // FindAttribute is dereferenced to fill the list.
    for (const di::TypeInfo* t : {Registry().Find<ZuSettingsReaderRuntime>(), Registry().Find<ZuContext>()})
      classes.emplace_back(t, *t->FindAttribute<ZuComponentAttribute>());
    container_->Install<ZuRuntimeInstaller>(classes);
    // Resolved for its effect, the result being dropped: the tests go on to use
    // ZuPluginManager::Instance() and LuaConfig::Instance() without naming a container.
    container_->Resolve<ZuContext>();
    return *container_;
  }
  // Must stay declared before engine_, whose options read its path. Members are built in this
  // order and destroyed in reverse, so the folder also outlives the engine.
  fixtures::TempFolder persistent_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persistent_.path())};
};

TEST_F(PluginsTest, PluginsStartInBindingOrderAndAreFoundByIdFirstOfTwoWins) {
  auto& c = BuildFramework();
  // Plugins are bound after the framework but before Initialize. The order of these two lines is
  // the order "A1", "A2" expected below.
  c.BindInterfacesAndSelfTo<First>().AsSingle();
  c.BindInterfacesAndSelfTo<Second>().AsSingle();
  auto manager = ZuPluginManager::Instance();
  EXPECT_EQ(manager->GetPluginById("A"), nullptr);  // before Initialize
  manager->Initialize();
  EXPECT_EQ(g_started, (std::vector<std::string>{"A1", "A2"}));
  // Both plugins answer to "A"; the one bound first is returned.
  EXPECT_EQ(manager->GetPluginById("A"), c.Resolve<First>());
  EXPECT_EQ(manager->GetPluginById("a"), nullptr);  // ordinal comparison
  EXPECT_EQ(manager->GetPluginById("B"), nullptr);
  std::vector<std::string> lines;
  for (const auto& t : capture->texts()) lines.push_back(testing::WithoutTime(t));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[Info][Zu][ZuPluginManager] initialize",
                       "[Debug][Zu][ZuPluginManager] Initialize plugin -> A", "[Info][Zu][First] Initialize",
                       "[Debug][Zu][ZuPluginManager] Initialize plugin -> A", "[Info][Second] Initialize"}));
}

TEST_F(PluginsTest, WithoutPluginsNothingIsStartedAndNoPluginLineIsWritten) {
  BuildFramework();
  ZuPluginManager::Instance()->Initialize();
  for (const auto& t : capture->texts()) EXPECT_EQ(t.find("Initialize plugin -> "), std::string::npos);
  // With no plugin bound, Initialize still leaves a list, an empty one. After Dispose the list has
  // no value at all.
  EXPECT_TRUE(ZuPluginManager::Instance()->pluginList()->empty());
}

TEST_F(PluginsTest, FailingPluginEndsThePassAndTheErrorGoesOn) {
  auto& c = BuildFramework();
  c.BindInterfacesAndSelfTo<First>().AsSingle();
  c.BindInterfacesAndSelfTo<Third>().AsSingle();
  // First is bound as single, so the object changed here is the one the manager starts later.
  c.Resolve<First>()->failing = true;
  EXPECT_THROW(ZuPluginManager::Instance()->Initialize(), std::runtime_error);
  // Third was bound second and would have added "A3"; its absence shows that the pass ended at the
  // exception.
  EXPECT_EQ(g_started, (std::vector<std::string>{"A1"}));
}

TEST_F(PluginsTest, DisposeDestroysEveryPluginAndForgetsThem) {
  auto& c = BuildFramework();
  c.BindInterfacesAndSelfTo<First>().AsSingle();
  auto manager = ZuPluginManager::Instance();
  manager->Initialize();
  manager->Dispose();
  // Dispose leaves the optional without a value, and a lookup in that state gives null instead of
  // failing.
  EXPECT_FALSE(manager->pluginList().has_value());
  EXPECT_EQ(manager->GetPluginById("A"), nullptr);
  EXPECT_EQ(testing::WithoutTime(capture->texts().back()), "[Info][Zu][First] Destroy");
}

TEST_F(PluginsTest, GetConfigJsonWritesEveryMemberInOrderWithNullsAndNothingWithoutConfig) {
  First plugin;
  // A plugin without a config gives no text at all, rather than "null" or "{}".
  EXPECT_FALSE(plugin.GetConfigJson().has_value());
  auto config = std::make_shared<PluginConfig>();
  config->list = std::vector<std::string>{"x"};
  config->inner.Text = "t";
  plugin.config = config;
  // Unset optionals are written as null and not skipped. The float 0.1f must come out as 0.1;
  // widened to double first it would show as 0.10000000149.
  EXPECT_EQ(
      plugin.GetConfigJson(),
      R"({"name":null,"list":["x"],"flag":false,"ratio":0.1,"inner":{"Text":"t","Value":null},"map":null})");
}

TEST_F(PluginsTest, GetConfigJsonOfASettingsSection) {
  First plugin;
  auto section = std::make_shared<ZuPlayerSettingAndroid>();
  section->packageId = "com.x";
  plugin.config = section;
  EXPECT_EQ(
      plugin.GetConfigJson(),
      R"({"packageId":"com.x","keystorePath":null,"keystorePass":null,"keyAliasName":null,"keyAliasPass":null})");
}

TEST_F(PluginsTest, LuaConfigIsFilledFromTheFrameworkSettingOnce) {
  // $PROJECT_ROOT$ is the parent of this folder, so "/proj/Assets" makes "$PROJECT_ROOT$\Wrap"
  // read as "/proj/Wrap".
  ZuSettings::SetApplicationDataPath("/proj/Assets");
  // The added lines start with two spaces so that they continue the mapping begun by
  // kFrameworkSection.
  SetDocument(std::string(testing::kFrameworkSection) +
              "  generatedLuaWrapPath: $PROJECT_ROOT$\\Wrap\n"
              "  generatedLuaInjectionPath: $PROJECT_ROOT$\\Inj\n"
              "  luaBindingHomeDir: /home/bind\n"
              "  zuLuaDir: ZuLua\n"
              "  openLuaDebugger: true\n");
  BuildFramework();
  auto config = LuaConfig::Instance();
  EXPECT_EQ(LuaConfig::Instance(), config);
  EXPECT_EQ(config->saveDir, "/proj/Wrap");
  // Unlike saveDir, this value arrives as written, with its placeholder and its backslash.
  EXPECT_EQ(config->baseLuaDir, "$PROJECT_ROOT$\\Inj");
  EXPECT_EQ(config->luaDir, "Lua");
  EXPECT_EQ(config->zuLuaDir, "ZuLua");
  EXPECT_EQ(config->luaBindingHomeDir, "/home/bind");
  EXPECT_TRUE(config->openLuaDebugger);
  EXPECT_FALSE(config->openLuaSocket);
  EXPECT_TRUE(config->luaApiDir.empty());
  EXPECT_TRUE(config->extraLuaRealDirs.empty());
  EXPECT_EQ(config->luaBindingDir(), "/home/bind/Lua");
  EXPECT_EQ(config->luaBindingBaseTypeDir(), "/home/bind/BaseType");
  EXPECT_EQ(config->injectionFilesPath(), "/home/bind/Injection");
}

TEST_F(PluginsTest, LuaConfigClassValues) {
  // These are static calls, so no container is built; the persistent path comes from the fixture's
  // engine.
  EXPECT_EQ(LuaConfig::osDir(), "Android");
  const std::string persistent = engine_.persistentDataPath().string();
  EXPECT_EQ(LuaConfig::luaResDir(), persistent + "/Android/Lua");
  EXPECT_EQ(LuaConfig::zbsDir(), persistent + "/Android/Lua/mobdebug/");
}

TEST_F(PluginsTest, EarlierLuaConfigBindingIsKeptAndNothingIsCopied) {
  container_ = std::make_unique<di::Container>(Registry());
  auto mine = std::make_shared<LuaConfig>();
  mine->luaDir = "mine";
  // The method hands back the captured pointer, so the test can compare identity and not just
  // contents. This binding has to exist before the installer runs.
  container_->Bind<LuaConfig>().FromMethod([mine](di::InjectContext&) { return mine; }).AsSingle();
  container_->Install<ZuLuaBindingRuntimeInstaller>();
  auto got = container_->Resolve<LuaConfig>();
  EXPECT_EQ(got, mine);
  EXPECT_EQ(got->luaDir, "mine");
  // An empty saveDir shows that the installer copied no settings into the object it found.
  EXPECT_TRUE(got->saveDir.empty());
}

TEST_F(PluginsTest, LuaConfigWithoutFrameworkSectionFailsOnFirstRead) {
  SetDocument("Other: {a: 1}");
  // Building succeeds although the framework section is missing, because the section is not read
  // until the first Instance call.
  BuildFramework();
  EXPECT_THROW(LuaConfig::Instance(), std::exception);
}

}  // namespace
}  // namespace ZuFramework
