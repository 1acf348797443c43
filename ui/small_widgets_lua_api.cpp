/*
 * Publishes the small widgets in two separate ways. RegisterScriptClasses binds methods and
 * properties that Lua code calls, under names with the "ZuFramework." prefix;
 * RegisterSmallWidgetTypes describes the component types, with base and named fields, to the type
 * registry. The two lists differ: EditorInputField, FPSDisplayer, TemplatePlaceHolder,
 * RenderQueue, SetNativeSize and SkewImage have a type entry but no Lua class here. Names are
 * plain strings beside member pointers, so the compiler catches a renamed member but not a string
 * that no longer matches it.
 */
#include "ui/small_widgets_lua_api.h"

#include <string>

#include "core/register.h"
#include "engine/component_type.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "ui/animation_event_stub.h"
#include "ui/button_group.h"
#include "ui/editor_input_field.h"
#include "ui/empty_for_raycast.h"
#include "ui/fps_displayer.h"
#include "ui/inner_scroll_rect.h"
#include "ui/keyboard.h"
#include "ui/render_queue.h"
#include "ui/set_native_size.h"
#include "ui/size_delta_progress.h"
#include "ui/skew_image.h"
#include "ui/template_place_holder.h"

namespace ZuFramework::UIKit {

namespace {

void RegisterScriptClasses(lua::LuaState& state) {
  using A = AnimationEventStub;
  lua::ClassBuilder<A>(state, "ZuFramework.AnimationEventStub")
      .Base<engine::Component>()
      .Method("AddListener", &A::AddListener)
      .Method("RemoveListener", &A::RemoveListener)
      .Method("DispatchEvent", &A::DispatchEvent);

  using B = ButtonGroup;
  // The component references are bound through getter lambdas that resolve the handles, so scripts
  // receive the object itself and get no setter here. SetGreyMaterial is static: it is called on
  // the class and not on one group.
  lua::ClassBuilder<B>(state, "ZuFramework.ButtonGroup")
      .Base<engine::Component>()
      .Method("SetGreyStatus", &B::SetGreyStatus)
      .StaticMethod("SetGreyMaterial", [](engine::MaterialPtr m) { B::SetGreyMaterial(std::move(m)); })
      .Property("button", [](const B& b) { return b.button.Get(); })
      .Property("text", [](const B& b) { return b._text.Get(); })
      .Property("icon", [](const B& b) { return b._icon.Get(); })
      .Property("textEffect", [](const B& b) { return b.textEffect.Get(); });

  // Adds no members of its own; the entry gives the type a Lua name and ties it to its graphic
  // base.
  lua::ClassBuilder<EmptyForRaycast>(state, "ZuFramework.EmptyForRaycast").Base<ui::MaskableGraphic>();

  using I = InnerScrollRect;
  // The drag handlers take the event data by reference while the binding receives a pointer, so
  // each lambda dereferences it. Scripts that forward a drag must therefore pass a real event
  // object, not nil.
  lua::ClassBuilder<I>(state, "ZuFramework.InnerScrollRect")
      .Base<ui::ScrollRect>()
      .Field("dragDeltaRate", &I::dragDeltaRate)
      .Method("OnInitializePotentialDrag",
              [](I& i, ui::PointerEventData* d) { i.OnInitializePotentialDrag(*d); })
      .Method("OnBeginDrag", [](I& i, ui::PointerEventData* d) { i.OnBeginDrag(*d); })
      .Method("OnDrag", [](I& i, ui::PointerEventData* d) { i.OnDrag(*d); })
      .Method("OnEndDrag", [](I& i, ui::PointerEventData* d) { i.OnEndDrag(*d); });

  using K = Keyboard;
  // text is bound as a field, but _keyboard has only a getter, so scripts can read the underlying
  // keyboard and not replace it through this binding.
  lua::ClassBuilder<K>(state, "ZuFramework.Keyboard")
      .Base<engine::Component>()
      .Method("Open", &K::Open)
      .Method("Close", &K::Close)
      .Method("RegOnSubmit", &K::RegOnSubmit)
      .Method("RegOnVisibleChange", &K::RegOnVisibleChange)
      .Field("text", &K::text)
      .Property("_keyboard", [](const K& k) { return k._keyboard; });

  using S = SizeDeltaProgress;
  // Of the size settings only maxSize is bound for scripts; the minimum size, durations and
  // animation threshold are reachable through the type entry below.
  lua::ClassBuilder<S>(state, "ZuFramework.SizeDeltaProgress")
      .Base<engine::Component>()
      .Method(
          "SetValue",
          [](S& s, float value, bool playAnim, lua::LuaFunctionPtr callback) {
            // A lambda does not carry the C++ default arguments, so lua::Defaults repeats them and
            // must be kept equal to those in the header. bar:SetValue(0.5) thus animates without a
            // callback, and the returned duration in seconds goes back to the script.
            return s.SetValue(value, playAnim, std::move(callback));
          },
          lua::Defaults(true, lua::LuaFunctionPtr()))
      .Method("GetValue", &S::GetValue)
      .Method("GetDestValue", &S::GetDestValue)
      .Property("target", [](const S& s) { return s._target.Get(); })
      .Field("maxSize", &S::_maxSize);
}

}  // namespace

void RegisterSmallWidgetsLuaApi(lua::LuaState& state) {
  RegisterScriptClasses(state);
}

// Each entry follows one pattern: class name and namespace, base type, NoFactory, and a
// ComponentType attribute that lists members by name. A new widget field stays unknown to the
// registry until it is added to its entry here.
void RegisterSmallWidgetTypes(di::TypeRegistry& registry) {
  using engine::ComponentType;
  auto& m = registry.Module(Core::kModuleName);
  const char* ns = "ZuFramework";
  // The one entry that lists a method instead of fields: DispatchEvent can be found by its name
  // through the component type.
  m.Class<AnimationEventStub>("AnimationEventStub", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<AnimationEventStub>().Method("DispatchEvent",
                                                                &AnimationEventStub::DispatchEvent));
  m.Class<ButtonGroup>("ButtonGroup", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<ButtonGroup>()
                     .Field("_text", &ButtonGroup::_text)
                     .Field("_icon", &ButtonGroup::_icon));
  // The string "_inputFiled" repeats the member's spelling exactly; changing it would break a
  // lookup of the field by its present name.
  m.Class<EditorInputField>("EditorInputField", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<EditorInputField>()
                     .Field("_inputFiled", &EditorInputField::_inputFiled)
                     .Field("_submitButton", &EditorInputField::_submitButton)
                     .Field("_closeButton", &EditorInputField::_closeButton));
  // An entry without fields still records the type, its base and its component type.
  m.Class<EmptyForRaycast>("EmptyForRaycast", ns)
      .Base<ui::MaskableGraphic>()
      .NoFactory()
      .Attribute(ComponentType::Of<EmptyForRaycast>());
  m.Class<FPSDisplayer>("FPSDisplayer", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<FPSDisplayer>().Field("text", &FPSDisplayer::text));
  m.Class<InnerScrollRect>("InnerScrollRect", ns)
      .Base<ui::ScrollRect>()
      .NoFactory()
      .Attribute(
          ComponentType::Of<InnerScrollRect>().Field("dragDeltaRate", &InnerScrollRect::dragDeltaRate));
  // Lists the keyboard's settings only. The text and the submit and visibility callbacks belong to
  // the Lua binding above, so the two descriptions of this class share no member.
  m.Class<Keyboard>("Keyboard", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<Keyboard>()
                     .Field("_keyboardType", &Keyboard::_keyboardType)
                     .Field("_inputType", &Keyboard::_inputType)
                     .Field("_multiLine", &Keyboard::_multiLine));
  // These two names start with a capital and have no underscore, as the members do.
  m.Class<TemplatePlaceHolder>("TemplatePlaceHolder", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<TemplatePlaceHolder>()
                     .Field("Template", &TemplatePlaceHolder::Template)
                     .Field("Tag", &TemplatePlaceHolder::Tag));
  m.Class<RenderQueue>("RenderQueue", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<RenderQueue>()
                     .Field("_renderQueue", &RenderQueue::_renderQueue)
                     .Field("_targetMaterial", &RenderQueue::_targetMaterial));
  m.Class<SetNativeSize>("SetNativeSize", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<SetNativeSize>());
  using S = SizeDeltaProgress;
  // _destValue is not listed, so a bar whose value was not set in code wakes with the default 0
  // and Awake gives it size 0 rather than _minSize.
  m.Class<S>("SizeDeltaProgress", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<S>()
                     .Field("_axis", &S::_axis)
                     .Field("_target", &S::_target)
                     .Field("_minSize", &S::_minSize)
                     .Field("_maxSize", &S::_maxSize)
                     .Field("_minDuration", &S::_minDuration)
                     .Field("_maxDuration", &S::_maxDuration)
                     .Field("_minAnimSize", &S::_minAnimSize));
  // The entries point at the members, not at the setters, so a write through them does not call
  // SetVerticesDirty. Code that changes an offset on a visible image should use the setters.
  m.Class<SkewImage>("SkewImage", ns)
      .Base<ui::Image>()
      .NoFactory()
      .Attribute(ComponentType::Of<SkewImage>()
                     .Field("_offsetLeftBottom", &SkewImage::_offsetLeftBottom)
                     .Field("_offsetRightBottom", &SkewImage::_offsetRightBottom)
                     .Field("_offsetLeftTop", &SkewImage::_offsetLeftTop)
                     .Field("_offsetRightTop", &SkewImage::_offsetRightTop));
}

}  // namespace ZuFramework::UIKit
