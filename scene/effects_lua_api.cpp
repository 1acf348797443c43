// The scripts' view of the guide masks, the board instancing and the scene
// effects (docs/content.md, "Guides, instancing and scene effects").
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lua/class_builder.h"
#include "scene/gpu_instancing.h"
#include "scene/guide_mask.h"
#include "scene/lua_api_parts.h"
#include "scene/scene_effects.h"

namespace ZuFramework::Scene {

namespace {

// The first line keeps a ZuFramework table that already exists, so classes registered in it
// earlier survive. The values are plain numbers, handed over where a bound method takes a
// GuideType, so they have to stay equal to the C++ enumerators. IntToEnum can therefore return its
// argument: IntToEnum(1) equals GuideType.Circle.
constexpr const char* kGuideType = R"(
ZuFramework = ZuFramework or {}
ZuFramework.GuideType = { Rect = 0, Circle = 1 }
ZuFramework.GuideType.IntToEnum = function(n) return n end
)";

// Turns stored handles into the raw pointers that the property getters give to Lua. No entry is
// skipped, so position i in the result is position i in the stored list.
template <class T>
std::vector<T*> Pointers(const std::vector<engine::Handle<T>>& handles) {
  std::vector<T*> out;
  for (const auto& h : handles) out.push_back(h.Get());
  return out;
}

// The reverse of Pointers, for the property setters: a handle is built from each pointer, in the
// same order.
template <class T>
std::vector<engine::Handle<T>> Handles(const std::vector<T*>& pointers) {
  return {pointers.begin(), pointers.end()};
}

// Guide is registered twice under one name: the short form leaves scale, time and deltaRect to
// GuideController, the long form takes all three from the script. The targets getter builds a new
// list on each read, so a script that changes the list it got has to assign it back, or call
// AddRectToTargets, for the change to reach the controller.
void RegisterGuides(lua::LuaState& state) {
  state.DoString(kGuideType);
  lua::ClassBuilder<GuideController>(state, "ZuFramework.GuideController")
      .Base<engine::Component>()
      .Method("Guide", [](GuideController& g, ui::Canvas* canvas, ui::RectTransform* target,
                          GuideType type) { g.Guide(canvas, target, type); })
      .Method("Guide",
              [](GuideController& g, ui::Canvas* canvas, ui::RectTransform* target, GuideType type,
                 float scale, float time,
                 engine::Vector2 deltaRect) { g.Guide(canvas, target, type, scale, time, deltaRect); })
      .Method("GuideDrag", [](GuideController& g, ui::Canvas* canvas, ui::RectTransform* target,
                              ui::RectTransform* other, GuideType type, float scale,
                              float time) { g.GuideDrag(canvas, target, other, type, scale, time); })
      .Method("AddRectToTargets",
              [](GuideController& g, ui::RectTransform* rect) { g.AddRectToTargets(rect); })
      .Method("ClearTargets", [](GuideController& g) { g.ClearTargets(); })
      .Method("GuideMulTargets", [](GuideController& g, ui::Canvas* canvas) { g.GuideMulTargets(canvas); })
      .Method("ResetGuide", [](GuideController& g) { g.ResetGuide(); })
      .Method("IsRaycastLocationValid",
              [](GuideController& g, engine::Vector2 point, engine::Camera* camera) {
                return g.IsRaycastLocationValid(point, camera);
              })
      .Property(
          "targets", [](const GuideController& g) { return Pointers(g.targets); },
          [](GuideController& g, std::vector<ui::RectTransform*> rects) { g.targets = Handles(rects); });
}

// ZuGPUInstancing gets no members of its own here; it is registered as a type because
// gpuInstancingList and boardList pass its objects to and from scripts. The three list properties
// copy in both directions, so assigning one replaces the whole stored list, and editing a list
// that was read changes nothing in the manager.
void RegisterInstancing(lua::LuaState& state) {
  lua::ClassBuilder<ZuGPUInstancing>(state, "ZuFramework.ZuGPUInstancing").Base<engine::Component>();
  lua::ClassBuilder<ZuGPUInstancingMgr>(state, "ZuFramework.ZuGPUInstancingMgr")
      .Base<engine::Component>()
      .Property(
          "textures",
          [](const ZuGPUInstancingMgr& m) {
            std::vector<std::shared_ptr<ui::Texture2D>> out;
            // The manager stores a more general texture pointer than Lua is given, hence the cast.
            // An entry that is not a Texture2D becomes null but keeps its place, so the indexes
            // still match those of the manager's list.
            for (const auto& t : m.textures) out.push_back(std::dynamic_pointer_cast<ui::Texture2D>(t));
            return out;
          },
          [](ZuGPUInstancingMgr& m, std::vector<std::shared_ptr<ui::Texture2D>> textures) {
            m.textures.assign(textures.begin(), textures.end());
          })
      .Property(
          "gpuInstancingList", [](const ZuGPUInstancingMgr& m) { return Pointers(m.gpuInstancingList); },
          [](ZuGPUInstancingMgr& m, std::vector<ZuGPUInstancing*> groups) {
            m.gpuInstancingList = Handles(groups);
          })
      .Property(
          "boardList", [](const ZuGPUInstancingMgr& m) { return Pointers(m.boardList); },
          [](ZuGPUInstancingMgr& m, std::vector<ZuGPUInstancing*> groups) { m.boardList = Handles(groups); })
      .Method("StartInstancing", [](ZuGPUInstancingMgr& m) { m.StartInstancing(); });
}

// Shake passes a missing duration or amplitude on as an empty optional, so Shaker itself decides
// what that means, while a missing useCurve is settled here as true. BlurTexture names two things:
// the component class registered below, and a static function of GraphicUtilities, which is why
// that one is called through G.
void RegisterEffects(lua::LuaState& state) {
  lua::ClassBuilder<Shaker>(state, "ZuFramework.Shaker")
      .Base<engine::Component>()
      .Method("Shake",
              [](Shaker& s, std::optional<float> duration, std::optional<float> amplitude,
                 std::optional<bool> useCurve) { s.Shake(duration, amplitude, useCurve.value_or(true)); })
      .Field("curve", &Shaker::curve);
  lua::ClassBuilder<BlurTexture>(state, "ZuFramework.BlurTexture")
      .Base<engine::Component>()
      .Field("isGray", &BlurTexture::isGray)
      .Field("isOnEnable", &BlurTexture::isOnEnable)
      .Method("ShowHideEff", [](BlurTexture& b, float time) { b.ShowHideEff(time); });
  using G = GraphicUtilities;
  // The one class here without a Component base: it is not attached to an object, and its work is
  // done by static methods. Those that return nothing to the script, such as CombineTexture2D and
  // SetImageGray, act on the objects passed in.
  lua::ClassBuilder<G>(state, "ZuFramework.GraphicUtilities")
      .Constructor<>()
      .StaticMethod("CaptureScreenTexture", [](int size) { return G::CaptureScreenTexture(size); })
      .StaticMethod("ConvertToTexture2D",
                    [](std::shared_ptr<engine::RenderTexture> rt) { return G::ConvertToTexture2D(*rt); })
      .StaticMethod("BlurTexture",
                    [](std::shared_ptr<engine::RenderTexture> rt, float blurValue, int iterations) {
                      // Returning rt after the blur lets a script nest the calls, as in
                      // ConvertToTexture2D(BlurTexture(rt, 0.9, 2)).
                      G::BlurTexture(rt, blurValue, iterations);
                      return rt;
                    })
      .StaticMethod(
          "BlurTexture2D",
          [](std::shared_ptr<ui::Texture2D> tex, int size, float blurValue, int iterations) {
            // The defaults after this function stand for size, blurValue and iterations, in that
            // order: BlurTexture2D(tex) runs with 128, 0.92 and 2, and BlurTexture2D(tex, 64)
            // changes only the size. A parameter added or moved here needs the same change in that
            // list.
            return G::BlurTexture2D(*tex, size, blurValue, iterations);
          },
          lua::Defaults(128, 0.92f, 2))
      .StaticMethod("CombineTexture2D",
                    [](std::shared_ptr<ui::Texture2D> base, std::shared_ptr<ui::Texture2D> add, int x,
                       int y) { G::CombineTexture2D(*base, *add, x, y); })
      .StaticMethod("ChangeTextureSize", [](std::shared_ptr<ui::Texture2D> source, int w,
                                            int h) { return G::ChangeTextureSize(*source, w, h); })
      .StaticMethod("SetImageGray", [](ui::Image* image, bool isGray) { G::SetImageGray(image, isGray); })
      .StaticMethod("SetUIObjectGray",
                    [](engine::GameObject* object, bool isGray) { G::SetUIObjectGray(object, isGray); });
}

}  // namespace

// Adds all three groups to the one state it is given; a new class belongs in the group whose
// header it comes from, or in a new function that is called here.
void RegisterEffectsLuaApi(lua::LuaState& state) {
  RegisterGuides(state);
  RegisterInstancing(state);
  RegisterEffects(state);
}

}  // namespace ZuFramework::Scene
