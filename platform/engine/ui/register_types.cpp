/*
 * Describes the UI components to the engine: for each class it builds a ComponentType whose fields
 * know how to read and write one setting, then enters the class in the registry with that
 * description attached. RegisterTypes drives it all, calling one small builder function per
 * configurable class. The builders rely on Prop for plain values and Ref for references to other
 * components, both of which wrap a getter and setter pair in a CustomField. A template value thus
 * reaches a component through its setter, with the checks and side effects that setter has, and is
 * read back through its getter. Nothing is kept here between calls.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component_type.h"
#include "engine/register.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scroll_snap.h"
#include "engine/ui/shadow.h"
#include "engine/ui/text.h"
#include "engine/ui/vertex_gradient.h"

namespace ui {

namespace {

using engine::ComponentType;
using engine::FieldOutput;
using engine::FieldValue;

// Shared by all the classes registered below, so changing it renames the whole set for look-ups by
// qualified name.
constexpr const char* kNamespace = "Engine.UI";

// A template field through a component's getter and setter.
template <class C, class V, class G, class S>
void Prop(ComponentType& type, std::string name, G get, S set) {
  // std::invoke lets get and set be member function pointers or free functions taking the
  // component first, as the padding field needs. V is spelled out by the caller because it decides
  // how the template value is decoded, and the getter's result is converted to the same V, so a
  // field is read and written in one form.
  type.CustomField<C>(
      std::move(name), [set](C& c, const FieldValue& v) { std::invoke(set, c, v.As<V>()); },
      [get](const C& c, const FieldOutput& out) { return out.Encode(V(std::invoke(get, c))); });
}

// A reference to a component of the template, through its handle.
template <class C, class R, class G, class S>
void Ref(ComponentType& type, std::string name, G get, S set) {
  // The setter takes a raw pointer, so the handle is resolved here, when the field is applied. A
  // handle that resolves to nothing arrives as null, so a setter bound through Ref has to accept
  // null.
  type.CustomField<C>(
      std::move(name),
      [set](C& c, const FieldValue& v) { std::invoke(set, c, v.As<engine::Handle<R>>().Get()); },
      [get](const C& c, const FieldOutput& out) {
        // Wrapping the pointer in a handle again gives the writer the same type the reader
        // decodes; a bare pointer would not match it.
        return out.Encode(engine::Handle<R>(std::invoke(get, c)));
      });
}

// The fields belong to Graphic but are bound to the concrete class C, since CustomField hands its
// functions a C. std::invoke accepts a pointer to a base class member on a derived object, so the
// accessors need no copy per class. A new graphic type has to call this in its own builder to get
// the two fields.
template <class C>
void GraphicFields(ComponentType& type) {
  Prop<C, engine::Color>(type, "color", &Graphic::color, &Graphic::SetColor);
  Prop<C, bool>(type, "raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
}

// Works like GraphicFields, for the controls derived from Selectable. The target is a reference to
// a Graphic, so an Image, a RawImage or a Text can serve, as all three derive from it.
template <class C>
void SelectableFields(ComponentType& type) {
  Prop<C, bool>(type, "interactable", &Selectable::interactable, &Selectable::SetInteractable);
  Ref<C, Graphic>(type, "targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic);
}

// The rectangle is described by its anchors, pivot, size delta and anchored position, which are
// relative to the parent; no world position is bound as a field.
ComponentType RectTransformType() {
  auto type = ComponentType::Of<RectTransform>();
  Prop<RectTransform, engine::Vector2>(type, "anchorMin", &RectTransform::anchorMin,
                                       &RectTransform::SetAnchorMin);
  Prop<RectTransform, engine::Vector2>(type, "anchorMax", &RectTransform::anchorMax,
                                       &RectTransform::SetAnchorMax);
  Prop<RectTransform, engine::Vector2>(type, "pivot", &RectTransform::pivot, &RectTransform::SetPivot);
  Prop<RectTransform, engine::Vector2>(type, "sizeDelta", &RectTransform::sizeDelta,
                                       &RectTransform::SetSizeDelta);
  Prop<RectTransform, engine::Vector2>(type, "anchoredPosition", &RectTransform::anchoredPosition,
                                       &RectTransform::SetAnchoredPosition);
  return type;
}

// The sorting layer is stored by name and the order inside it as a whole number, so a template
// refers to the layer by its string.
ComponentType CanvasType() {
  auto type = ComponentType::Of<Canvas>();
  Prop<Canvas, std::string>(type, "sortingLayerName", &Canvas::sortingLayerName,
                            &Canvas::SetSortingLayerName);
  Prop<Canvas, int>(type, "sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder);
  Prop<Canvas, bool>(type, "overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting);
  return type;
}

ComponentType CanvasScalerType() {
  using S = CanvasScaler;
  auto type = ComponentType::Of<S>();
  // The mode is decoded straight into the enum nested in the class, as is screenMatchMode below,
  // so the accepted values are those FieldValue can turn into that enum.
  Prop<S, S::ScaleMode>(type, "uiScaleMode", &S::uiScaleMode, &S::SetUiScaleMode);
  Prop<S, float>(type, "scaleFactor", &S::scaleFactor, &S::SetScaleFactor);
  Prop<S, engine::Vector2>(type, "referenceResolution", &S::referenceResolution, &S::SetReferenceResolution);
  Prop<S, S::ScreenMatchMode>(type, "screenMatchMode", &S::screenMatchMode, &S::SetScreenMatchMode);
  Prop<S, float>(type, "matchWidthOrHeight", &S::matchWidthOrHeight, &S::SetMatchWidthOrHeight);
  Prop<S, float>(type, "referencePixelsPerUnit", &S::referencePixelsPerUnit, &S::SetReferencePixelsPerUnit);
  return type;
}

// All four settings are plain values; the group holds no reference to another component among its
// fields, so Prop is enough.
ComponentType CanvasGroupType() {
  using G = CanvasGroup;
  auto type = ComponentType::Of<G>();
  Prop<G, float>(type, "alpha", &G::alpha, &G::SetAlpha);
  Prop<G, bool>(type, "interactable", &G::interactable, &G::SetInteractable);
  Prop<G, bool>(type, "blocksRaycasts", &G::blocksRaycasts, &G::SetBlocksRaycasts);
  Prop<G, bool>(type, "ignoreParentGroups", &G::ignoreParentGroups, &G::SetIgnoreParentGroups);
  return type;
}

// The shared Graphic fields are added first, then what only Image has. RawImage and Text follow
// the same pattern.
ComponentType ImageType() {
  auto type = ComponentType::Of<Image>();
  GraphicFields<Image>(type);
  Prop<Image, Image::Type>(type, "type", &Image::type, &Image::SetType);
  Prop<Image, float>(type, "fillAmount", &Image::fillAmount, &Image::SetFillAmount);
  Prop<Image, bool>(type, "preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect);
  return type;
}

ComponentType RawImageType() {
  auto type = ComponentType::Of<RawImage>();
  GraphicFields<RawImage>(type);
  // The rectangle is one field holding an engine::Rect, not four separate numbers, so it is
  // replaced as a whole.
  Prop<RawImage, engine::Rect>(type, "uvRect", &RawImage::uvRect, &RawImage::SetUvRect);
  return type;
}

// The style, alignment and overflow enums are declared outside the class, unlike Image::Type.
// TextAnchor is also the type of a layout group's childAlignment, so both fields take the same
// values.
ComponentType TextType() {
  auto type = ComponentType::Of<Text>();
  GraphicFields<Text>(type);
  Prop<Text, std::string>(type, "text", &Text::text, &Text::SetText);
  Prop<Text, int>(type, "fontSize", &Text::fontSize, &Text::SetFontSize);
  Prop<Text, FontStyle>(type, "fontStyle", &Text::fontStyle, &Text::SetFontStyle);
  Prop<Text, TextAnchor>(type, "alignment", &Text::alignment, &Text::SetAlignment);
  Prop<Text, float>(type, "lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing);
  Prop<Text, bool>(type, "supportRichText", &Text::supportRichText, &Text::SetSupportRichText);
  Prop<Text, HorizontalWrapMode>(type, "horizontalOverflow", &Text::horizontalOverflow,
                                 &Text::SetHorizontalOverflow);
  return type;
}

// A template because Outline derives from Shadow and has the same three settings. Each instance
// binds them to its own class S, while the accessors stay those of Shadow.
template <class S>
ComponentType ShadowType() {
  auto type = ComponentType::Of<S>();
  Prop<S, engine::Color>(type, "effectColor", &Shadow::effectColor, &Shadow::SetEffectColor);
  Prop<S, engine::Vector2>(type, "effectDistance", &Shadow::effectDistance, &Shadow::SetEffectDistance);
  Prop<S, bool>(type, "useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::SetUseGraphicAlpha);
  return type;
}

// The mode and direction are enums nested in the class; the two colours are independent fields, so
// a template can set one and leave the other as it is.
ComponentType VertexGradientType() {
  using G = VertexGradient;
  auto type = ComponentType::Of<G>();
  Prop<G, G::Mode>(type, "gradientMode", &G::gradientMode, &G::SetGradientMode);
  Prop<G, G::Direction>(type, "gradientDirection", &G::gradientDirection, &G::SetGradientDirection);
  Prop<G, engine::Color>(type, "color1", &G::color1, &G::SetColor1);
  Prop<G, engine::Color>(type, "color2", &G::color2, &G::SetColor2);
  return type;
}

// A button has no settings of its own here, just those shared by the controls.
ComponentType ButtonType() {
  auto type = ComponentType::Of<Button>();
  SelectableFields<Button>(type);
  return type;
}

ComponentType ToggleType() {
  auto type = ComponentType::Of<Toggle>();
  SelectableFields<Toggle>(type);
  // Filling in a field is not a user's action, so the setter without notification is bound. With
  // the notifying one, loading a template could run listeners. Slider, Dropdown and InputField
  // make the same choice for their values.
  Prop<Toggle, bool>(type, "isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
  return type;
}

ComponentType SliderType() {
  auto type = ComponentType::Of<Slider>();
  SelectableFields<Slider>(type);
  // Rounding and range are listed ahead of value, just as Dropdown lists its options ahead of the
  // selected index, because a value has meaning only against them. Keep new limits above the value
  // too.
  Prop<Slider, bool>(type, "wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers);
  Prop<Slider, float>(type, "minValue", &Slider::minValue, &Slider::SetMinValue);
  Prop<Slider, float>(type, "maxValue", &Slider::maxValue, &Slider::SetMaxValue);
  Prop<Slider, float>(type, "value", &Slider::value, &Slider::SetValueWithoutNotify);
  return type;
}

ComponentType DropdownType() {
  auto type = ComponentType::Of<Dropdown>();
  SelectableFields<Dropdown>(type);
  // Bound by hand because the template form differs from the component's: a list of strings on one
  // side, a list of OptionData on the other. The strings "Low" and "High" become {"Low", nullptr}
  // and {"High", nullptr}, and are written out as the two strings again.
  type.CustomField<Dropdown>(
      "options",
      [](Dropdown& d, const FieldValue& v) {
        // The list is built in full and handed over in one SetOptions call, so the dropdown never
        // sees it half filled.
        std::vector<Dropdown::OptionData> options;
        for (auto& text : v.As<std::vector<std::string>>()) options.push_back({text, nullptr});
        d.SetOptions(std::move(options));
      },
      [](const Dropdown& d, const FieldOutput& out) {
        // Just the texts are written. Whatever else an option was given at run time is dropped,
        // and reading the result back leaves null in its place.
        std::vector<std::string> texts;
        for (const auto& o : d.options()) texts.push_back(o.text);
        return out.Encode(texts);
      });
  // The value is a position in the options list, so it has to be judged together with the options
  // field.
  Prop<Dropdown, int>(type, "value", &Dropdown::value, &Dropdown::SetValueWithoutNotify);
  Ref<Dropdown, Text>(type, "captionText", &Dropdown::captionText, &Dropdown::SetCaptionText);
  return type;
}

ComponentType InputFieldType() {
  auto type = ComponentType::Of<InputField>();
  SelectableFields<InputField>(type);
  // The limit stands before the text it applies to, following the same order as the range and
  // value of a slider.
  Prop<InputField, int>(type, "characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit);
  Prop<InputField, std::string>(type, "text", &InputField::text, &InputField::SetTextWithoutNotify);
  Prop<InputField, bool>(type, "readOnly", &InputField::readOnly, &InputField::SetReadOnly);
  Ref<InputField, Text>(type, "textComponent", &InputField::textComponent, &InputField::SetTextComponent);
  // The placeholder may be any Graphic, so a picture can serve as well as a text, whereas
  // textComponent above has to be a Text.
  Ref<InputField, Graphic>(type, "placeholder", &InputField::placeholder, &InputField::SetPlaceholder);
  return type;
}

// SetContent and SetViewport also record the current bounds, so applying these two references does
// not by itself count as a scroll at the next LateUpdate. The viewport may be left out; the scroll
// view then uses its own rectangle.
ComponentType ScrollRectType() {
  auto type = ComponentType::Of<ScrollRect>();
  Ref<ScrollRect, RectTransform>(type, "content", &ScrollRect::content, &ScrollRect::SetContent);
  Ref<ScrollRect, RectTransform>(type, "viewport", &ScrollRect::viewport, &ScrollRect::SetViewport);
  Prop<ScrollRect, bool>(type, "horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal);
  Prop<ScrollRect, bool>(type, "vertical", &ScrollRect::vertical, &ScrollRect::SetVertical);
  return type;
}

ComponentType ScrollSnapType() {
  auto type = ComponentType::Of<ScrollSnap>();
  // Without a mask area the pages are never switched on or off by position, so this reference can
  // stay empty when that is not wanted.
  Ref<ScrollSnap, RectTransform>(type, "maskArea", &ScrollSnap::maskArea, &ScrollSnap::SetMaskArea);
  // The setter throws std::invalid_argument for a duration that is not finite, so a bad template
  // value fails while it is applied. Zero is accepted and makes a move finish at its first Update.
  Prop<ScrollSnap, float>(type, "moveDuration", &ScrollSnap::moveDuration, &ScrollSnap::SetMoveDuration);
  return type;
}

// The threshold is a whole number of pixels, the one setting of this component that a template can
// change here.
ComponentType EventSystemType() {
  auto type = ComponentType::Of<EventSystem>();
  Prop<EventSystem, int>(type, "pixelDragThreshold", &EventSystem::pixelDragThreshold,
                         &EventSystem::SetPixelDragThreshold);
  return type;
}

// Both sizes are floats with independent setters, so a template can fix one dimension without
// touching the other.
ComponentType LayoutElementType() {
  auto type = ComponentType::Of<LayoutElement>();
  Prop<LayoutElement, float>(type, "preferredWidth", &LayoutElement::preferredWidth,
                             &LayoutElement::SetPreferredWidth);
  Prop<LayoutElement, float>(type, "preferredHeight", &LayoutElement::preferredHeight,
                             &LayoutElement::SetPreferredHeight);
  return type;
}

// The padding as four whole numbers: left, right, top, bottom.
std::vector<int> PaddingOf(const HorizontalOrVerticalLayoutGroup& g) {
  // The order has to match SetPaddingOf, or a padding that is written out and read back would have
  // its sides swapped.
  RectOffset p = g.padding();
  return {p.left, p.right, p.top, p.bottom};
}

// Insists on exactly four numbers instead of filling gaps. The list 8, 8, 4, 2 means 8 on the left
// and right, 4 on top and 2 at the bottom; a list of one or two numbers throws. The size check
// must stay ahead of the indexing, which is unchecked.
void SetPaddingOf(HorizontalOrVerticalLayoutGroup& g, const std::vector<int>& v) {
  if (v.size() != 4) throw std::invalid_argument("padding: four numbers, left, right, top, bottom");
  g.SetPadding({v[0], v[1], v[2], v[3]});
}

// One builder for the horizontal and vertical groups. The accessors come from their common base B
// and the fields are bound to the concrete G, so a setting added here reaches both.
template <class G>
ComponentType LayoutGroupType() {
  using B = HorizontalOrVerticalLayoutGroup;
  auto type = ComponentType::Of<G>();
  // Passes free functions where the other fields pass member pointers. Prop calls them with the
  // group as first argument, which converts to a reference to the base class.
  Prop<G, std::vector<int>>(type, "padding", &PaddingOf, &SetPaddingOf);
  Prop<G, float>(type, "spacing", &B::spacing, &B::SetSpacing);
  Prop<G, TextAnchor>(type, "childAlignment", &B::childAlignment, &B::SetChildAlignment);
  Prop<G, bool>(type, "childControlWidth", &B::childControlWidth, &B::SetChildControlWidth);
  Prop<G, bool>(type, "childControlHeight", &B::childControlHeight, &B::SetChildControlHeight);
  Prop<G, bool>(type, "childForceExpandWidth", &B::childForceExpandWidth, &B::SetChildForceExpandWidth);
  Prop<G, bool>(type, "childForceExpandHeight", &B::childForceExpandHeight, &B::SetChildForceExpandHeight);
  return type;
}

// Each axis has its own fit mode of the same enum type, so width and height can follow different
// rules.
ComponentType ContentSizeFitterType() {
  using F = ContentSizeFitter;
  auto type = ComponentType::Of<F>();
  Prop<F, F::FitMode>(type, "horizontalFit", &F::horizontalFit, &F::SetHorizontalFit);
  Prop<F, F::FitMode>(type, "verticalFit", &F::verticalFit, &F::SetVerticalFit);
  return type;
}

}  // namespace

// Each class is entered with its base and its ComponentType. Bases come before the classes derived
// from them, for example Graphic, MaskableGraphic, then Image; keep that order when adding a
// class, so that a base is already in the registry when Base names it.
void RegisterTypes(di::TypeRegistry& registry) {
  // The classes join the engine's own module instead of opening a new one; the reference is reused
  // for all registrations below.
  auto& m = registry.Module(engine::kModuleName);
  // NoFactory means the registry is given no way to construct the class itself. The ComponentType
  // attached as an attribute carries what is needed to handle it as a component.
  m.Class<RectTransform>("RectTransform", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(RectTransformType());
  m.Class<Canvas>("Canvas", kNamespace).NoFactory().Base<engine::Component>().Attribute(CanvasType());
  m.Class<CanvasScaler>("CanvasScaler", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(CanvasScalerType());
  m.Class<CanvasGroup>("CanvasGroup", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(CanvasGroupType());
  // Has no fields to set from a template, so its ComponentType is used as Of returns it.
  // EventTrigger at the end is the same.
  m.Class<GraphicRaycaster>("GraphicRaycaster", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<GraphicRaycaster>());
  // Registered as the common base of the drawn components. Its own type carries no custom fields:
  // colour and raycastTarget are bound in the builders of Image, RawImage and Text.
  m.Class<Graphic>("Graphic", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<Graphic>());
  m.Class<MaskableGraphic>("MaskableGraphic", kNamespace)
      .NoFactory()
      .Base<Graphic>()
      .Attribute(ComponentType::Of<MaskableGraphic>());
  m.Class<Image>("Image", kNamespace).NoFactory().Base<MaskableGraphic>().Attribute(ImageType());
  m.Class<RawImage>("RawImage", kNamespace).NoFactory().Base<MaskableGraphic>().Attribute(RawImageType());
  m.Class<Text>("Text", kNamespace).NoFactory().Base<MaskableGraphic>().Attribute(TextType());
  // The shared base of Shadow and VertexGradient, entered so that both can name it in Base.
  m.Class<BaseMeshEffect>("BaseMeshEffect", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<BaseMeshEffect>());
  m.Class<Shadow>("Shadow", kNamespace).NoFactory().Base<BaseMeshEffect>().Attribute(ShadowType<Shadow>());
  // Outline names Shadow as its base, not BaseMeshEffect, so its chain runs through Shadow and a
  // change there affects it too.
  m.Class<Outline>("Outline", kNamespace).NoFactory().Base<Shadow>().Attribute(ShadowType<Outline>());
  m.Class<VertexGradient>("VertexGradient", kNamespace)
      .NoFactory()
      .Base<BaseMeshEffect>()
      .Attribute(VertexGradientType());
  // The base of the five controls that follow; their shared fields are bound on each of them by
  // SelectableFields.
  m.Class<Selectable>("Selectable", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<Selectable>());
  m.Class<Button>("Button", kNamespace).NoFactory().Base<Selectable>().Attribute(ButtonType());
  m.Class<Toggle>("Toggle", kNamespace).NoFactory().Base<Selectable>().Attribute(ToggleType());
  m.Class<Slider>("Slider", kNamespace).NoFactory().Base<Selectable>().Attribute(SliderType());
  m.Class<Dropdown>("Dropdown", kNamespace).NoFactory().Base<Selectable>().Attribute(DropdownType());
  m.Class<InputField>("InputField", kNamespace).NoFactory().Base<Selectable>().Attribute(InputFieldType());
  m.Class<ScrollRect>("ScrollRect", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ScrollRectType());
  m.Class<ScrollSnap>("ScrollSnap", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ScrollSnapType());
  m.Class<LayoutElement>("LayoutElement", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(LayoutElementType());
  // Entered without fields, as the common base of the two groups below, whose fields come from
  // LayoutGroupType.
  m.Class<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<HorizontalOrVerticalLayoutGroup>());
  m.Class<HorizontalLayoutGroup>("HorizontalLayoutGroup", kNamespace)
      .NoFactory()
      .Base<HorizontalOrVerticalLayoutGroup>()
      .Attribute(LayoutGroupType<HorizontalLayoutGroup>());
  m.Class<VerticalLayoutGroup>("VerticalLayoutGroup", kNamespace)
      .NoFactory()
      .Base<HorizontalOrVerticalLayoutGroup>()
      .Attribute(LayoutGroupType<VerticalLayoutGroup>());
  m.Class<ContentSizeFitter>("ContentSizeFitter", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ContentSizeFitterType());
  m.Class<EventSystem>("EventSystem", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(EventSystemType());
  m.Class<EventTrigger>("EventTrigger", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<EventTrigger>());
}

}  // namespace ui
