/*
 * Exercises the layer that exposes C++ classes to Lua by registering small host types and running
 * script chunks against them. The fixture binds Counter before each test; many tests then register
 * further classes or Host functions, run a chunk through Lua(), and check host state or the error
 * text. Lua() turns a thrown LuaException into false and keeps its message in lastError, so a
 * failing script is an ordinary result to check. Counter has static state that outlives a single
 * test, so SetUp resets the level and the test that sets the instance pointer clears it again.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/engine.h"
#include "lua/lua.h"
#include "lua_test_support.h"

namespace {

using lua::testing::ScriptFolder;

struct Counter {
  int value = 0;
  int secret = 0;
  std::string label = "c";
  static inline int s_level = 1;
  // Points at an object that a test keeps on its own stack, so it must be null again before that
  // test returns.
  static inline Counter* s_instance = nullptr;

  // Returns the new total, not the old one: on a fresh Counter, Add(2) gives 2 and Add(3) then
  // gives 5.
  int Add(int n) { return value += n; }
  int Get() const { return value; }
  void Set(int v) { value = v; }
  void SetSecret(int s) { secret = s; }
  std::string Pick(int n, std::string word) const { return std::to_string(n) + word; }
  void Fail() const { throw std::runtime_error("host failed: 7"); }
  static int Twice(int x) { return 2 * x; }
  static Counter* Instance() { return s_instance; }
  static int Level() { return s_level; }
  static void SetLevel(int level) { s_level = level; }
};

// The virtual functions make this type polymorphic, so the real class of an object can be found at
// run time from a pointer to the base.
struct Animal {
  virtual ~Animal() = default;
  virtual std::string Sound() const { return "..."; }
  int legs = 4;
};
struct Dog : Animal {
  std::string Sound() const override { return "woof"; }
  // Exists only here and not in Animal, so a script call to Fetch succeeds only if the object is
  // seen as a Dog.
  std::string Fetch() const { return "ball"; }
};

template <class T>
struct Holder {
  // The braces value-initialise, so a Holder<int> starts at 0 rather than at an indeterminate
  // value.
  T value{};
  T Get() const { return value; }
  void Set(T v) { value = std::move(v); }
};

// A component's life is ended by the engine along with its game object, even while a script still
// holds the userdata for it.
struct Probe : engine::Component {
  int hits = 0;
  void Hit() { ++hits; }
};

class LuaClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The four Over entries share one name and so form an overload set. Pick has a default for its
    // last parameter only. Doubled is given just a getter and Secret just a setter, which makes
    // them read-only and write-only for scripts. Lambdas that take a Counter reference first act
    // as instance members.
    lua::ClassBuilder<Counter>(state, "ZuFramework.Counter")
        .Constructor<>()
        .Method("Add", &Counter::Add)
        .Method("Pick", &Counter::Pick, lua::Defaults(std::string("!")))
        .Method("Fail", &Counter::Fail)
        .Method("Over", [](Counter&, int) { return std::string("number"); })
        .Method("Over", [](Counter&, const std::string&) { return std::string("string"); })
        .Method("Over", [](Counter&, int, int) { return std::string("two"); })
        .Method("Over", [](Counter&, bool) { return std::string("boolean"); })
        .StaticMethod("Twice", &Counter::Twice)
        .Property("Value", &Counter::Get, &Counter::Set)
        .Property("Doubled", [](const Counter& c) { return c.value * 2; })
        .WriteOnlyProperty("Secret", &Counter::SetSecret)
        .Field("label", &Counter::label)
        .StaticProperty("Instance", &Counter::Instance)
        .StaticProperty("Level", &Counter::Level, &Counter::SetLevel)
        .RawMethod("CheckedInt", [](lua_State* L) {
          // Index 1 holds the object, so the first script argument is at index 2. If that value
          // cannot be read as a number, luaL_checkinteger raises a Lua error and does not come
          // back here.
          lua_pushnumber(L, static_cast<lua_Number>(luaL_checkinteger(L, 2)));
          return 1;
        });
    state.DoString("Counter = ZuFramework.Counter");
    // One test sets the static level to 5, and without this reset a later test in the same process
    // would not find 1.
    Counter::s_level = 1;
  }
  // Runs a chunk and reports failure by its return value. lastError is written only on failure, so
  // after a success it still holds whatever an earlier failure left. Exceptions other than
  // LuaException pass through to the test.
  bool Lua(const std::string& chunk) {
    try {
      state.DoString(chunk);
      return true;
    } catch (const lua::LuaException& e) {
      lastError = e.message();
      return false;
    }
  }

  // Members are built in this order and destroyed in reverse, so the script folder exists before
  // the state is created and until after it is gone.
  ScriptFolder scripts;
  lua::LuaState state;
  std::string lastError;
};

TEST_F(LuaClassTest, RegistersUnderTheNamespacePath) {
  EXPECT_TRUE(Lua("assert(type(ZuFramework) == 'table' and type(ZuFramework.Counter) == 'table')"));
}

TEST_F(LuaClassTest, ConstructorStaticAndInstanceMethods) {
  // All three Add calls work on the same object, so the total runs 2, 5, 6. The dot call passes c
  // by hand in the place that the colon form fills by itself.
  EXPECT_TRUE(Lua(R"(
    local c = Counter()
    assert(c:Add(2) == 2 and c:Add(3) == 5)
    assert(Counter.Twice(21) == 42)
    assert(Counter.Add(c, 1) == 6)  -- instance method reached through the class table
  )")) << lastError;
}

TEST_F(LuaClassTest, PropertiesFieldsAndStaticProperties) {
  Counter shared;
  Counter::s_instance = &shared;
  EXPECT_TRUE(Lua(R"(
    local c = Counter()
    c.Value = 9
    assert(c.Value == 9 and c.Doubled == 18)
    c.label = "named"
    assert(c.label == "named")
    assert(Counter.Level == 1)
    Counter.Level = 5
    local i = Counter.Instance
    i.Value = 4
  )")) << lastError;
  // Level and shared are read on the C++ side, which shows that the script's writes went through
  // the setters to the host's own objects and not to copies.
  EXPECT_EQ(Counter::s_level, 5);
  EXPECT_EQ(shared.value, 4);
  EXPECT_FALSE(Lua("Counter().Doubled = 3"));
  EXPECT_NE(lastError.find("property 'Doubled' of ZuFramework.Counter is read-only"), std::string::npos)
      << lastError;
  EXPECT_FALSE(Lua("local x = Counter().Nope"));
  EXPECT_NE(lastError.find("ZuFramework.Counter has no member 'Nope'"), std::string::npos) << lastError;
  // shared is about to go out of scope, so the static pointer must not keep its address.
  Counter::s_instance = nullptr;
}

TEST_F(LuaClassTest, WriteOnlyPropertyCanBeSetButNotRead) {
  // The object stays in the host and is only lent to the script, so the test can read secret
  // directly although the script cannot.
  Counter c;
  lua::Push(state.L(), &c);
  lua_setglobal(state.L(), "c");
  EXPECT_TRUE(Lua("c.Secret = 77"));
  EXPECT_EQ(c.secret, 77);
  EXPECT_FALSE(Lua("local s = c.Secret"));
  EXPECT_NE(lastError.find("property 'Secret' of ZuFramework.Counter is write-only"), std::string::npos)
      << lastError;
}

TEST_F(LuaClassTest, OverloadsChosenByCountAndLuaType) {
  // Three forms take one argument, so its Lua type alone must decide between number, string and
  // boolean. Two numbers fit only the form with two parameters.
  EXPECT_TRUE(Lua(R"(
    local c = Counter()
    assert(c:Over(1) == "number", c:Over(1))
    assert(c:Over("x") == "string")
    assert(c:Over(1, 2) == "two")
    assert(c:Over(true) == "boolean")
  )")) << lastError;
  // A table matches none of the one-argument forms, so the call must fail with the method's name
  // instead of settling for the nearest form.
  EXPECT_FALSE(Lua("Counter():Over({})"));
  EXPECT_NE(lastError.find("no form of ZuFramework.Counter.Over takes these arguments"), std::string::npos);
}

TEST_F(LuaClassTest, DefaultArgumentsFillMissingTrailingOnes) {
  // Pick(3) leaves out the word, so the registered "!" is used and the result is "3!". An argument
  // that is given takes precedence over the default.
  EXPECT_TRUE(Lua(R"(
    local c = Counter()
    assert(c:Pick(3) == "3!")
    assert(c:Pick(3, "?") == "3?")
  )")) << lastError;
  EXPECT_FALSE(Lua("Counter():Pick()"));  // the first parameter has no default
  EXPECT_NE(lastError.find("number expected, got no value"), std::string::npos) << lastError;
}

TEST_F(LuaClassTest, OneUserdataPerObject) {
  Counter c;
  lua_State* L = state.L();
  lua::Push(L, &c);
  lua::Push(L, &c);
  // lua_rawequal ignores metamethods, so this holds only if both pushes produced the very same
  // userdata.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  // Each lua_setglobal pops one value, so the two pushed copies become a and b and the stack is
  // empty again.
  lua_setglobal(L, "a");
  lua_setglobal(L, "b");
  EXPECT_TRUE(Lua("assert(rawequal(a, b) and a == b)"));
  lua::RegisterFunction(state, "Host.same", [&]() { return &c; });
  // A pointer returned by a bound function must lead to the same userdata as an explicit Push of
  // that address.
  EXPECT_TRUE(Lua("assert(rawequal(Host.same(), a))"));
  EXPECT_TRUE(Lua("assert(tostring(a):find('^ZuFramework.Counter: '))"));
  Counter other;
  lua::Push(L, &other);
  lua_setglobal(L, "o");
  // Both Counters hold equal values, so this shows that script equality goes by object and not by
  // content.
  EXPECT_TRUE(Lua("assert(a ~= o)"));
}

TEST_F(LuaClassTest, ToStringCanBeReplacedPerClass) {
  // The function receives the object itself, so the text follows its fields: legs is 3 here
  // instead of the initial 4.
  lua::ClassBuilder<Animal>(state, "Zoo.Animal").ToString([](const Animal& a) {
    return "animal with " + std::to_string(a.legs) + " legs";
  });
  Animal a;
  a.legs = 3;
  lua::Push(state.L(), &a);
  lua_setglobal(state.L(), "a");
  EXPECT_TRUE(Lua("assert(tostring(a) == 'animal with 3 legs', tostring(a))")) << lastError;
  // Other classes keep the default form.
  EXPECT_TRUE(Lua("assert(tostring(Counter()):find('^ZuFramework.Counter: '))")) << lastError;
}

// An address alone does not identify an object, because a struct and its first member share one.
// The type has to count as well, or inner would come back as an Outer and have no Add.
TEST_F(LuaClassTest, UnrelatedObjectAtTheSameAddressGetsItsOwnUserdata) {
  struct Outer {
    Counter inner;  // first member: same address as the Outer
  };
  lua::ClassBuilder<Outer>(state, "T.Outer");
  Outer outer;
  lua_State* L = state.L();
  lua::Push(L, &outer);
  lua::Push(L, &outer.inner);
  EXPECT_FALSE(lua_rawequal(L, -1, -2));
  lua_setglobal(L, "inner");
  lua_setglobal(L, "outer");
  EXPECT_TRUE(Lua("assert(inner:Add(2) == 2)")) << lastError;
  // Outer registers no methods, so this call fails as long as outer has not taken on Counter's
  // class.
  EXPECT_FALSE(Lua("outer:Add(1)"));
}

TEST_F(LuaClassTest, ObjectSeenAsBaseShowsItsDerivedClassLater) {
  lua::ClassBuilder<Animal>(state, "Zoo.Animal").Method("Sound", &Animal::Sound);
  lua::ClassBuilder<Dog>(state, "Zoo.Dog").Base<Animal>().Method("Fetch", &Dog::Fetch);
  Dog dog;
  lua_State* L = state.L();
  // The cast makes the first push see only an Animal. The second push, through Dog, must find the
  // same userdata and give it the more derived class.
  lua::Push(L, static_cast<Animal*>(&dog));
  lua::Push(L, &dog);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  // One of the two equal values becomes d and the pop below drops the other.
  lua_setglobal(L, "d");
  lua_pop(L, 1);
  EXPECT_TRUE(Lua("assert(d:Fetch() == 'ball' and d:Sound() == 'woof')")) << lastError;
}

TEST_F(LuaClassTest, BaseClassesAndHostPointerArguments) {
  // The derived class is registered before its base, so naming a base must also work when that
  // base is bound later.
  lua::ClassBuilder<Dog>(state, "Zoo.Dog").Base<Animal>().Method("Fetch", &Dog::Fetch);
  lua::ClassBuilder<Animal>(state, "Zoo.Animal").Method("Sound", &Animal::Sound).Field("legs", &Animal::legs);
  Dog dog;
  lua::RegisterFunction(state, "Host.dog", [&]() { return &dog; });
  // The -1 for null makes a nil argument distinguishable from a real leg count.
  lua::RegisterFunction(state, "Host.legsOf", [](Animal* a) { return a == nullptr ? -1 : a->legs; });
  EXPECT_TRUE(Lua(R"(
    local d = Host.dog()
    assert(d:Fetch() == "ball")
    assert(d:Sound() == "woof")     -- base method, virtual dispatch
    assert(d.legs == 4)
    d.legs = 3
    assert(Host.legsOf(d) == 3)
    assert(Host.legsOf(nil) == -1)
    assert(Zoo.Dog.Sound == nil or true)
  )")) << lastError;
  EXPECT_EQ(dog.legs, 3);
  // Counter is not related to Animal, so the argument is refused with a message naming both the
  // expected and the actual class.
  EXPECT_FALSE(Lua("Host.legsOf(Counter())"));
  EXPECT_NE(lastError.find("Zoo.Animal expected, got ZuFramework.Counter"), std::string::npos) << lastError;
}

TEST_F(LuaClassTest, BaseMarkedForRuntimeClassPushesTheRegisteredDerivedClass) {
  // Both host functions below are declared to return Animal, so their signatures alone would give
  // Zoo.Animal. With PushAsRuntimeClass the object's real type is used when it is registered, as
  // Dog is; Cat falls back to the base.
  lua::ClassBuilder<Animal>(state, "Zoo.Animal").Method("Sound", &Animal::Sound).PushAsRuntimeClass();
  lua::ClassBuilder<Dog>(state, "Zoo.Dog").Base<Animal>().Method("Fetch", &Dog::Fetch);
  struct Cat : Animal {};  // not registered: shows the base
  auto dog = std::make_shared<Dog>();
  auto cat = std::make_shared<Cat>();
  lua::RegisterFunction(state, "Host.dog", [&]() -> std::shared_ptr<Animal> { return dog; });
  lua::RegisterFunction(state, "Host.cat", [&]() -> Animal* { return cat.get(); });
  // The class table is also the metatable of its objects, which is why getmetatable can be
  // compared with Zoo.Dog directly.
  EXPECT_TRUE(Lua(R"(
    local d = Host.dog()
    assert(getmetatable(d) == Zoo.Dog and d:Fetch() == "ball" and d:Sound() == "woof")
    assert(rawequal(d, Host.dog()))
    local c = Host.cat()
    assert(getmetatable(c) == Zoo.Animal and c:Sound() == "...")
  )")) << lastError;
}

TEST_F(LuaClassTest, SharedObjectsComeBackAsSharedPointersThatShareOwnership) {
  lua::ClassBuilder<Animal>(state, "Zoo.Animal").Method("Sound", &Animal::Sound);
  lua::ClassBuilder<Dog>(state, "Zoo.Dog").Base<Animal>();
  auto dog = std::make_shared<Dog>();
  Dog plain;
  std::shared_ptr<Animal> kept;
  lua::RegisterFunction(state, "Host.dog", [&] { return dog; });
  lua::RegisterFunction(state, "Host.plain", [&] { return &plain; });
  // Takes a pointer to the base while Host.dog returns one to Dog, so the trip through Lua has to
  // convert the type and still share the same ownership.
  lua::RegisterFunction(state, "Host.keep", [&](std::shared_ptr<Animal> a) { kept = std::move(a); });
  EXPECT_TRUE(Lua("Host.keep(Host.dog())")) << lastError;
  EXPECT_EQ(kept.get(), dog.get());
  EXPECT_EQ(dog.use_count(), 3);  // ours, the userdata's, the kept one
  // nil arrives as an empty pointer, and moving it into kept gives up the share taken by the call
  // before.
  EXPECT_TRUE(Lua("Host.keep(nil)")) << lastError;
  EXPECT_EQ(kept, nullptr);
  // An object the host only lends cannot be shared.
  EXPECT_FALSE(Lua("Host.keep(Host.plain())"));
  EXPECT_NE(lastError.find("a shared Zoo.Animal expected"), std::string::npos) << lastError;
}

TEST_F(LuaClassTest, ClassTablesReadAsHostClassesAndBack) {
  lua::ClassBuilder<Dog>(state, "Zoo.Dog").Base<Animal>();
  // The optional makes nil a valid argument: it arrives empty and is answered with "none" instead
  // of raising.
  lua::RegisterFunction(state, "Host.name", [&](std::optional<lua::HostClass> cls) {
    if (!cls) return std::string("none");
    return cls->path + (cls->type == std::type_index(typeid(Dog)) ? " is Dog" : " is another");
  });
  lua::RegisterFunction(state, "Host.counterClass", [] { return lua::HostClass{typeid(Counter), ""}; });
  // int is not registered as a class, so the script receives nil rather than an error.
  lua::RegisterFunction(state, "Host.unknownClass", [] { return lua::HostClass{typeid(int), ""}; });
  EXPECT_TRUE(Lua(R"(
    assert(Host.name(Zoo.Dog) == "Zoo.Dog is Dog")
    assert(Host.name(ZuFramework.Counter) == "ZuFramework.Counter is another")
    assert(Host.name(nil) == "none")
    assert(Host.counterClass() == ZuFramework.Counter and Host.unknownClass() == nil)
  )")) << lastError;
  // An empty table, an instance and a path written as text each resemble a class in some way, yet
  // only the class table itself is accepted.
  for (const char* notAClass : {"{}", "Counter()", "'Zoo.Dog'"}) {
    EXPECT_FALSE(Lua(std::string("Host.name(") + notAClass + ")")) << notAClass;
    EXPECT_NE(lastError.find("class table expected"), std::string::npos) << lastError;
  }
}

TEST_F(LuaClassTest, MapsCrossAsTablesOfPairs) {
  using TextMap = std::map<std::string, std::string>;
  TextMap got;
  // Lua numbers are accepted where text is wanted, for keys and values alike, so [7] = 8 arrives
  // as "7" and "8".
  lua::RegisterFunction(state, "Host.take", [&](TextMap m) { got = std::move(m); });
  lua::RegisterFunction(state, "Host.give", [] { return TextMap{{"a", "1"}, {"b", "two"}}; });
  EXPECT_TRUE(Lua(R"(
    Host.take({ Platform = "android", [7] = 8, Env = "qa" })
    local m = Host.give()
    assert(m.a == "1" and m.b == "two")
  )")) << lastError;
  EXPECT_EQ(got, (TextMap{{"7", "8"}, {"Env", "qa"}, {"Platform", "android"}})) << "numbers read as text";
  // A table has no text form, so one bad value fails the whole call instead of being left out of
  // the map.
  EXPECT_FALSE(Lua("Host.take({ x = {} })"));
  EXPECT_NE(lastError.find("string expected"), std::string::npos) << lastError;
  // select('#') counts results, so this shows that the map crosses as one table and not as several
  // values.
  EXPECT_TRUE(Lua("assert(select('#', Host.give()) == 1)")) << lastError;
}

TEST_F(LuaClassTest, GenericClassesAsConcreteInstantiations) {
  // Each instantiation is a separate C++ type and gets its own script name, so the int and string
  // forms share no registration.
  lua::ClassBuilder<Holder<int>>(state, "ZuFramework.Holder_int")
      .Constructor<>()
      .Method("Get", &Holder<int>::Get)
      .Method("Set", &Holder<int>::Set);
  lua::ClassBuilder<Holder<std::string>>(state, "ZuFramework.Holder_string")
      .Constructor<>()
      .Method("Get", &Holder<std::string>::Get)
      .Method("Set", &Holder<std::string>::Set);
  EXPECT_TRUE(Lua(R"(
    local a, b = ZuFramework.Holder_int(), ZuFramework.Holder_string()
    a:Set(5) b:Set("five")
    assert(a:Get() == 5 and b:Get() == "five")
  )")) << lastError;
  // The same kind of argument that Holder_string accepts is refused here, because 'x' does not
  // convert to int.
  EXPECT_FALSE(Lua("ZuFramework.Holder_int():Set('x')"));
}

TEST_F(LuaClassTest, HostExceptionBecomesLuaErrorWithItsMessage) {
  // Under pcall the script receives the exception as an error value; without pcall the same error
  // leaves DoString as a LuaException. The original text must survive on both routes.
  EXPECT_TRUE(Lua(R"(
    local ok, err = pcall(function() Counter():Fail() end)
    assert(not ok and err:find("host failed: 7"), err)
  )")) << lastError;
  EXPECT_FALSE(Lua("Counter():Fail()"));
  EXPECT_NE(lastError.find("host failed: 7"), std::string::npos);
}

TEST_F(LuaClassTest, LuaCheckErrorInsideBoundFunctionReachesScriptIntact) {
  // Here the error starts in Lua's own check function and not as a C++ exception, and it must
  // still reach pcall with its wording. Since c is passed explicitly, the bad string is argument
  // 2.
  EXPECT_TRUE(Lua(R"(
    local c = Counter()
    assert(c:CheckedInt(4) == 4)
    local ok, err = pcall(c.CheckedInt, c, "not a number")
    assert(not ok, "expected an error")
    assert(err:find("bad argument #2 to '%?'") or err:find("bad argument #2"), err)
    assert(err:find("number expected, got string"), err)
  )")) << lastError;
}

TEST_F(LuaClassTest, DestroyedEngineObjectReadsAsMissing) {
  engine::Engine engine;
  lua::ClassBuilder<Probe>(state, "Engine.Probe").Method("Hit", &Probe::Hit).Field("hits", &Probe::hits);
  state.Start();
  auto* go = engine.CreateGameObject("probe");
  Probe* probe = go->AddComponent<Probe>();
  // Starts as non-null, so the later null check passes only if Host.take really ran and stored a
  // null.
  Probe* received = probe;
  lua::RegisterFunction(state, "Host.take", [&](Probe* p) { received = p; });
  lua::Push(state.L(), probe);
  lua_setglobal(state.L(), "probe");
  EXPECT_TRUE(Lua("probe:Hit() assert(not IsNull(probe))")) << lastError;
  EXPECT_EQ(probe->hits, 1);

  // The Probe ends here, so the raw pointer must not be followed any more; the checks below go
  // through the userdata.
  engine::DestroyImmediate(go);
  // 1: the host receives none for it.
  EXPECT_TRUE(Lua("Host.take(probe)")) << lastError;
  EXPECT_EQ(received, nullptr);
  // 2: the base script's is-null helper says true.
  EXPECT_TRUE(Lua("assert(IsNull(probe) == true and IsNull(nil) == true)")) << lastError;
  EXPECT_TRUE(Lua("assert(tostring(probe) == 'Engine.Probe: destroyed', tostring(probe))")) << lastError;
  // 3: member access raises a clear error.
  for (const char* access :
       {"probe:Hit()", "local h = probe.hits", "probe.hits = 2", "local x = probe.other"}) {
    // The accesses cover a call, a read, a write and a name that was not registered. The last one
    // gives the same message, so the destroyed check comes before the member lookup.
    EXPECT_FALSE(Lua(access)) << access;
    EXPECT_NE(lastError.find("attempt to use a destroyed Engine.Probe"), std::string::npos) << lastError;
  }
}

TEST_F(LuaClassTest, GuardedMethodsTakeADestroyedObjectAsNull) {
  engine::Engine engine;
  std::vector<const Probe*> seen;
  lua::ClassBuilder<Probe>(state, "Engine.Probe")
      .Method("Hit", &Probe::Hit)
      .GuardedMethod("SoftHit", [&](Probe* p, int n) {
        // Recorded before the null test, so a call that arrives with a destroyed object leaves an
        // entry too.
        seen.push_back(p);
        if (p != nullptr) p->hits += n;
      });
  state.Start();
  auto* go = engine.CreateGameObject("probe");
  Probe* probe = go->AddComponent<Probe>();
  lua::Push(state.L(), probe);
  lua_setglobal(state.L(), "probe");
  EXPECT_TRUE(Lua("probe:SoftHit(3)")) << lastError;
  EXPECT_EQ(probe->hits, 3);
  engine::DestroyImmediate(go);
  EXPECT_TRUE(Lua("probe:SoftHit(3)")) << lastError;
  // The first entry is compared by address only, since the object behind it is gone by now.
  EXPECT_EQ(seen, (std::vector<const Probe*>{probe, nullptr}));
  // The ordinary member still raises, and the guarded one still checks its self and arguments.
  EXPECT_FALSE(Lua("probe:Hit()"));
  EXPECT_NE(lastError.find("attempt to use a destroyed Engine.Probe"), std::string::npos) << lastError;
  EXPECT_FALSE(Lua("probe.SoftHit(nil, 1)"));
  EXPECT_FALSE(Lua("probe:SoftHit('x')"));
  // Still the two entries from before, so neither the nil self nor the wrong argument type reached
  // the lambda.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LuaClassTest, ExtensionMethodsOnEngineTypes) {
  engine::Engine engine;
  lua::ClassBuilder<engine::GameObject>(state, "Engine.GameObject")
      .Property("name", [](const engine::GameObject& g) { return g.name(); });
  // Added later, the way an extension library adds to an engine type.
  lua::ClassBuilder<engine::GameObject>(state, {}).Method("Shout", [](engine::GameObject& g, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += g.name();
    return s;
  });
  auto* go = engine.CreateGameObject("hey");
  lua::Push(state.L(), go);
  lua_setglobal(state.L(), "go");
  EXPECT_TRUE(Lua("assert(go.name == 'hey' and go:Shout(2) == 'heyhey')")) << lastError;
}

TEST_F(LuaClassTest, ObjectsMadeByScriptsAreFreedByTheCollector) {
  // Static because a local struct cannot use the automatic variables of the function around it.
  static int alive = 0;
  struct Tracked {
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
  };
  lua::ClassBuilder<Tracked>(state, "T.Tracked").Constructor<>();
  EXPECT_TRUE(Lua("for i = 1, 100 do local t = T.Tracked() end"));
  // Some objects must outlive the loop, otherwise the zero below would say nothing about the
  // collection.
  EXPECT_GT(alive, 0);
  state.Collect();
  state.Collect();
  EXPECT_EQ(alive, 0);
}

TEST_F(LuaClassTest, ForeignUserdataIsNotTakenForAHostObject) {
  static int marker = 0;
  lua_pushlightuserdata(state.L(), &marker);
  lua_setglobal(state.L(), "light");
  *static_cast<double*>(lua_newuserdata(state.L(), sizeof(double))) = 1.0;
  lua_setglobal(state.L(), "small");
  // Self has to be checked before it is read as a host object: light is a bare pointer, small is a
  // block of only sizeof(double) bytes, and the other two are no userdata at all.
  for (const char* self : {"light", "small", "{}", "1"}) {
    EXPECT_FALSE(Lua(std::string("Counter.Add(") + self + ", 1)")) << self;
    EXPECT_NE(lastError.find("bad self (ZuFramework.Counter expected"), std::string::npos) << lastError;
  }
  EXPECT_TRUE(Lua("assert(ZuLua.isnull(light) == false and ZuLua.isnull(small) == false)")) << lastError;
}

TEST_F(LuaClassTest, CallingAMemberWithADotIsAClearError) {
  // With a dot, the 1 lands in the place of self, so the error is about self and not about a
  // missing number.
  EXPECT_FALSE(Lua("Counter().Add(1)"));
  EXPECT_NE(lastError.find("bad self"), std::string::npos) << lastError;
}

}  // namespace
