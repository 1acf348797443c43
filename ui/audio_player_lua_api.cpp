/*
 * Exposes the audio player to Lua and registers the click sound and screen adaptation components
 * with the type registry. RegisterAudioLuaApi runs a small script that makes the AudioType table,
 * then binds AudioPlayer; its two play calls go through PlayFrom, which turns a Lua callback into
 * an end function by way of LuaEndFunction. The copies of that end function share one
 * HeldFunction, which keeps the callback alive until the player lets go of it.
 * RegisterAudioAndAdaptationTypes is independent of the Lua part: it attaches to each class a
 * ComponentType naming the fields that can be read and written as data.
 */
#include "ui/audio_player_lua_api.h"

#include <optional>
#include <string>
#include <utility>

#include "core/register.h"
#include "engine/component_type.h"
#include "engine/vector.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "script/lua_function_helper.h"
#include "ui/anti_safe_area_adaptiver.h"
#include "ui/click_audio.h"
#include "ui/full_screen_adaptiver.h"
#include "ui/safe_area_adaptiver.h"
#include "ui/screen_adaptiver.h"

namespace ZuFramework::UIKit {

namespace {

using engine::ComponentType;
using engine::FieldOutput;
using engine::FieldValue;

// The "or {}" keeps a ZuFramework table that already exists, so names put into it earlier survive.
// AudioType itself is replaced whenever the script runs.
constexpr const char* kAudioType = R"(
ZuFramework = ZuFramework or {}
ZuFramework.AudioType = { Sound = 0, Music = 1 }
)";

// Holds the Lua function for every copy of the end function; the last copy
// to go disposes it.
struct HeldFunction {
  lua::LuaFunctionPtr fn;
  ~HeldFunction() { LuaFunctionHelper::Dispose(fn); }
};

using PlayFn = int (AudioPlayer::*)(const std::string&, int, float, float, AudioEndFunction);

// Builds the Lua form of a play method, so PlaySound and PlayMusic share one conversion of
// arguments. The member pointer is captured by value, since the returned lambda outlives this
// call.
auto PlayFrom(PlayFn play) {
  return [play](AudioPlayer& player, std::optional<std::string> path, int loopTimes, float delayTime,
                float volume, lua::LuaFunctionPtr onEnd) {
    // An absent path reaches the player as an empty string, and an absent callback as an empty end
    // function.
    return (player.*play)(path.value_or(std::string()), loopTimes, delayTime, volume,
                          LuaEndFunction(std::move(onEnd)));
  };
}

// A 2D vector field of a component stored as a ZuVector2.
template <class C>
void VectorField(ComponentType& type, std::string name, ZuVector2 C::*member) {
  // Both lambdas capture the member pointer by value and convert between ZuVector2 and
  // engine::Vector2, component by component: a stored (1920, 1080) is written out as the engine
  // vector (1920, 1080) and read back the same way.
  type.CustomField<C>(
      std::move(name),
      [member](C& c, const FieldValue& v) {
        const auto read = v.As<engine::Vector2>();
        c.*member = {read.x, read.y};
      },
      [member](const C& c, const FieldOutput& out) {
        return out.Encode(engine::Vector2{(c.*member).x, (c.*member).y});
      });
}

// Only the clip path is listed; the button handle is left out because Awake looks it up.
ComponentType ClickAudioType() {
  auto type = ComponentType::Of<ClickAudio>();
  type.Field("audioName", &ClickAudio::audioName);
  return type;
}

ComponentType AntiSafeAreaType() {
  auto type = ComponentType::Of<AntiSafeAreaAdaptiver>();
  type.Field("_adaptiverType", &AntiSafeAreaAdaptiver::_adaptiverType);
  return type;
}

ComponentType FullScreenType() {
  auto type = ComponentType::Of<FullScreenAdaptiver>();
  VectorField(type, "_targetSize", &FullScreenAdaptiver::_targetSize);
  type.Field("_scaleType", &FullScreenAdaptiver::_scaleType);
  return type;
}

ComponentType ScreenAdaptiverType() {
  auto type = ComponentType::Of<ScreenAdaptiver>();
  VectorField(type, "designResolution", &ScreenAdaptiver::designResolution);
  return type;
}

}  // namespace

AudioEndFunction LuaEndFunction(lua::LuaFunctionPtr fn) {
  if (!fn) return nullptr;
  // The returned std::function can be copied, and each copy of the lambda copies only this shared
  // pointer. Capturing the Lua function directly would leave no single owner to dispose it once.
  auto held = std::make_shared<HeldFunction>();
  held->fn = std::move(fn);
  return [held] { LuaFunctionHelper::Call(held->fn); };
}

void RegisterAudioLuaApi(lua::LuaState& state) {
  state.DoString(kAudioType, "=ZuFramework.AudioType");
  lua::ClassBuilder<AudioPlayer>(state, "ZuFramework.AudioPlayer")
      .Base<engine::Component>()
      .StaticProperty("Instance", [] { return AudioPlayer::Instance(); })
      .Method("PlaySound", PlayFrom(&AudioPlayer::PlaySound))
      .Method("PlayMusic", PlayFrom(&AudioPlayer::PlayMusic))
      .Method("Stop", &AudioPlayer::Stop)
      .Method("StopByPath",
              [](AudioPlayer& p, std::optional<std::string> path) { p.StopByPath(path.value_or("")); })
      .Method("StopAll", &AudioPlayer::StopAll)
      .Method("PreloadAudio", &AudioPlayer::PreloadAudio)
      .Method("SetSoundVolume", &AudioPlayer::SetSoundVolume)
      .Method("SetMusicVolume", &AudioPlayer::SetMusicVolume);
  // A member of the framework's Utility; the rest of Utility registers its own.
  lua::RegisterFunction(state, "ZuFramework.Utility.DealClickAudio",
                        [](engine::GameObject* object, bool add) { DealClickAudio(object, add); });
}

// The components without a helper function of their own, here SafeAreaAdaptiver, get a bare
// ComponentType with no fields added.
void RegisterAudioAndAdaptationTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(Core::kModuleName);
  m.Class<ClickAudio>("ClickAudio", ns).Base<engine::Component>().Attribute(ClickAudioType());
  m.Class<SafeAreaAdaptiver>("SafeAreaAdaptiver", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<SafeAreaAdaptiver>());
  m.Class<AntiSafeAreaAdaptiver>("AntiSafeAreaAdaptiver", ns)
      .Base<engine::Component>()
      .Attribute(AntiSafeAreaType());
  m.Class<FullScreenAdaptiver>("FullScreenAdaptiver", ns)
      .Base<engine::Component>()
      .Attribute(FullScreenType());
  m.Class<ScreenAdaptiver>("ScreenAdaptiver", ns).Base<engine::Component>().Attribute(ScreenAdaptiverType());
}

}  // namespace ZuFramework::UIKit
