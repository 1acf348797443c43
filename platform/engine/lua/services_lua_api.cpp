// Engine.Time, Engine.Screen, Engine.Application and Engine.TouchScreenKeyboard
// for the scripts, with the enumeration tables Engine.RuntimePlatform,
// Engine.SystemLanguage and Engine.NetworkReachability (names to numbers).
#include <string>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/lua/lua_api_parts.h"
#include "engine/screen.h"
#include "engine/touch_screen_keyboard.h"
#include "lua/class_builder.h"

namespace engine::lua_api {

namespace {

// Empty type that serves as the ClassBuilder argument for Engine.Screen; the registered members
// are static and read the engine's Screen.
struct ScreenApi {};
struct ApplicationApi {};

// Turns a missing engine into std::logic_error, so the setters that call this fail with a message
// instead of dereferencing null.
Engine& CurrentEngine() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error("no engine is running");
  return *engine;
}

// Getters read the Time statics directly, while the two writable values, fixedDeltaTime and
// timeScale, are set on the running engine. That engine is looked up at the moment of the write,
// so registration itself needs no engine. The other properties have no setter. frameCount is cast
// to double, the type of a LuaJIT number.
void RegisterTime(lua::LuaState& state) {
  lua::ClassBuilder<Time>(state, "Engine.Time")
      .StaticProperty("time", &Time::time)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("fixedTime", &Time::fixedTime)
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime,
                      [](double seconds) { CurrentEngine().SetFixedDeltaTime(seconds); })
      .StaticProperty("frameCount", [] { return static_cast<double>(Time::frameCount()); })
      .StaticProperty("timeScale", &Time::timeScale,
                      [](double scale) { CurrentEngine().SetTimeScale(scale); });
}

// Functions are registered here, not values, so a script sees the current screen: a resolution set
// after registration shows up in Engine.Screen.width.
void RegisterScreen(lua::LuaState& state) {
  lua::ClassBuilder<ScreenApi>(state, "Engine.Screen")
      .StaticProperty("width", &Screen::width)
      .StaticProperty("height", &Screen::height)
      .StaticProperty("dpi", &Screen::dpi)
      .StaticProperty("safeArea", &Screen::safeArea);
}

// name = number for each enumerator up to `last`, at the dotted path.
template <class E>
void EnumTable(lua::LuaState& state, const char* path, E last, std::string_view (*nameOf)(E)) {
  // Counts through the numbers from 0 to `last`, so the enumerators must start at 0 and have no
  // gaps.
  lua_State* L = state.L();
  lua_newtable(L);  // Stack: table
  // The bound is inclusive: a `last` with value 2 writes entries for 0, 1 and 2.
  for (int i = 0; i <= static_cast<int>(last); ++i) {
    // Copied into a std::string because lua_setfield needs a terminated C string, which a
    // string_view does not promise.
    std::string name(nameOf(static_cast<E>(i)));
    lua_pushnumber(L, i);               // Stack: table, number
    // With the number on top, the table sits at -2; lua_setfield pops the number, leaving the
    // table on top for the next round.
    lua_setfield(L, -2, name.c_str());  // Stack: table
  }
  state.SetGlobalFromTop(path);  // Stack: (empty)
}

// This wrapper and the two below each settle on one ToString by parameter type, giving EnumTable a
// plain function pointer of the form it takes.
std::string_view ReachabilityName(NetworkReachability r) {
  return ToString(r);
}

std::string_view PlatformName(RuntimePlatform p) {
  return ToString(p);
}

std::string_view LanguageName(SystemLanguage l) {
  return ToString(l);
}

// Enumerations cross to Lua as plain numbers, which scripts compare with the tables built at the
// end, as in Engine.Application.platform == Engine.RuntimePlatform.Android. Paths are turned into
// strings first.
void RegisterApplication(lua::LuaState& state) {
  lua::ClassBuilder<ApplicationApi>(state, "Engine.Application")
      .StaticProperty("platform", [] { return static_cast<int>(Application::platform()); })
      .StaticProperty("isEditor", &Application::isEditor)
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
      .StaticProperty("version", &Application::version)
      .StaticProperty("identifier", &Application::identifier)
      .StaticProperty("systemLanguage", [] { return static_cast<int>(Application::systemLanguage()); })
      .StaticProperty("internetReachability",
                      [] { return static_cast<int>(Application::internetReachability()); })
      .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath().string(); })
      .StaticProperty("dataPath", [] { return Application::dataPath().string(); })
      .StaticProperty("temporaryCachePath", [] { return Application::temporaryCachePath().string(); })
      .StaticProperty("isPaused", &Application::isPaused)
      .StaticProperty("isFocused", &Application::isFocused)
      .StaticMethod("Quit", &Application::Quit);
  // The third argument must name the enumerator with the highest value. One added after it would
  // be missing from the table until this argument is changed too.
  EnumTable(state, "Engine.RuntimePlatform", RuntimePlatform::OSXEditor, &PlatformName);
  EnumTable(state, "Engine.SystemLanguage", SystemLanguage::Vietnamese, &LanguageName);
  EnumTable(state, "Engine.NetworkReachability", NetworkReachability::ReachableViaLocalAreaNetwork,
            &ReachabilityName);
}

// isSupported belongs to the class table; text, status and active need a keyboard object. Scripts
// may write text and active, but status is read-only and arrives as its number.
void RegisterTouchScreenKeyboard(lua::LuaState& state) {
  using K = TouchScreenKeyboard;
  lua::ClassBuilder<K>(state, "Engine.TouchScreenKeyboard")
      .StaticProperty("isSupported", [] { return K::isSupported(); })
      .Property(
          "text", [](const K& k) { return k.text(); },
          [](K& k, std::string text) { k.SetText(std::move(text)); })
      .Property("status", [](const K& k) { return static_cast<int>(k.status()); })
      .Property(
          "active", [](const K& k) { return k.active(); }, [](K& k, bool active) { k.SetActive(active); });
}

}  // namespace

// The four functions are local to this file, so this is the way in for the code that sets up a Lua
// state.
void RegisterServices(lua::LuaState& state) {
  RegisterTime(state);
  RegisterScreen(state);
  RegisterApplication(state);
  RegisterTouchScreenKeyboard(state);
}

}  // namespace engine::lua_api
