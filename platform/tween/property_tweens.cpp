/*
 * Builds value tweens that read and write one property of an engine object. Most functions hand a
 * getter and a setter to Bind, which rejects a null target and ties the tween to the object's life
 * through a weak handle. Rotate, Path and TypeText go through Progress instead: it tweens a plain
 * 0 to 1 and keeps start data in a shared state, which the getter fills and the setter reads. The
 * material tweens skip both helpers and hold the material pointer themselves.
 */
#include "tween/property_tweens.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/object.h"
#include "engine/quaternion.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "tween/tween.h"

namespace tween::props {

using engine::Vector2;
using engine::Vector3;

// Move on a null target with its default operation name reads "Move: no Transform".
void ThrowNoTarget(const char* operation, const char* component) {
  throw std::invalid_argument(std::string(operation) + ": no " + component);
}

namespace {

// A value tween of one property of an engine object, held by a weak handle:
// once the object is gone the tween is killed at its next update.
template <class T, class O, class Get, class Set>
ValueTweenPtr Bind(O* target, const char* operation, const char* component, Get get, Set set, T end,
                   float duration, bool snapping = false) {
  // Checked before the tween is made, so a bad call leaves nothing behind.
  if (target == nullptr) ThrowNoTarget(operation, component);
  // The lambdas may outlive the object, so they capture this handle and never the raw pointer.
  engine::Handle<O> handle(target);
  auto tween = Tween::To<T>(
      [handle, get]() -> T {
        // The handle is looked up on each call. For a destroyed object the getter returns a
        // default T and the setter writes nothing, which covers calls made before the target check
        // ends the tween.
        O* o = handle.Get();
        return o ? get(*o) : T{};
      },
      [handle, set](T v) {
        if (O* o = handle.Get()) set(*o, v);
      },
      end, duration);
  tween->SetTargetCheck([handle] { return static_cast<bool>(handle); });
  if (snapping) tween->SetSnapping(true);
  return tween;
}

// A 0-to-1 progress tween of an engine object: begin(o) runs once when the
// motion begins (it reads the start), step(o, k) shows progress k.
template <class O, class State, class Begin, class Step>
ValueTweenPtr Progress(O* target, const char* operation, const char* component, std::shared_ptr<State> state,
                       Begin begin, Step step, float duration) {
  // The getter doubles as the start hook: it fills the state, then reports 0 as the start value.
  // It has to run before the first set, because the steps rely on that state; a further call would
  // capture the start again from the object's current values.
  auto get = [state, begin](O& o) {
    begin(o, *state);
    return 0.0f;
  };
  auto set = [state, step](O& o, float k) { step(o, *state, k); };
  // Bind's null test and handle apply here too, so begin and step run only with a live object.
  return Bind<float>(target, operation, component, get, set, 1.0f, duration);
}

// Returns a reference, so the same helper serves reading and writing. Any axis other than 0 or 1
// means z.
float& Axis(Vector3& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
float& Axis(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// fmod keeps the sign and leaves a value strictly between -360 and 360; one correction then brings
// it into -180..180. So 350 becomes -10 and -270 becomes 90, while exactly 180 or -180 stays as it
// is.
float WrapDelta(float delta) {
  float d = std::fmod(delta, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// Catmull-Rom through points, with mirrored end tangents.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  // The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the directions there.
  const float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

// Shared by the lambdas of one path tween. Path sets the nodes and the resolution, BuildPath the
// rest. samples and lengths have equal size, and lengths[i] is the distance travelled on reaching
// samples[i].
struct PathState {
  std::vector<Vector3> nodes;
  int resolution = 10;
  std::vector<Vector3> samples;
  std::vector<float> lengths;  // along the samples, from the start
};

// Flattens the curve into straight pieces and measures them. Two nodes at resolution 10 give 21
// samples: the start and ten per segment. With no nodes, just the start and a length of 0 remain.
void BuildPath(PathState& s, Vector3 start) {
  std::vector<Vector3> p{start};
  p.insert(p.end(), s.nodes.begin(), s.nodes.end());
  // assign drops the samples of an earlier run, so building again starts fresh.
  s.samples.assign(1, start);
  const std::size_t n = p.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // The first and last segments lack an outer neighbour, so one is mirrored: a start at x = 0
    // and a first node at x = 4 give x = -4. The loop runs only with two or more points, so p[1]
    // and p[n - 2] exist.
    const Vector3 a = i == 0 ? p[0] * 2.0f - p[1] : p[i - 1];
    const Vector3 d = i + 2 < n ? p[i + 2] : p[n - 1] * 2.0f - p[n - 2];
    for (int k = 1; k <= s.resolution; ++k) {
      // The last sample of a segment is the node itself, free of rounding. k starts at 1 because
      // the previous segment has already stored the shared point.
      s.samples.push_back(k == s.resolution ? p[i + 1]
                                            : CatmullRom(a, p[i], p[i + 1], d, float(k) / s.resolution));
    }
  }
  // A running sum: pieces of 3 and 4 units give 0, 3, 7.
  s.lengths.assign(1, 0.0f);
  for (std::size_t i = 1; i < s.samples.size(); ++i) {
    s.lengths.push_back(s.lengths.back() + Vector3::Distance(s.samples[i - 1], s.samples[i]));
  }
}

// Treats k as a share of the length, not of the curve parameter, so unevenly spaced samples don't
// change the speed. With lengths 0, 3, 7 and k = 0.5 the distance is 3.5, which falls in the
// second piece at f = 0.5 / 4 = 0.125.
Vector3 PathPoint(const PathState& s, float k) {
  // Needs BuildPath to have run, since back() on an empty vector is undefined. A total of 0 means
  // there is nothing to travel, and the last sample is the answer.
  const float total = s.lengths.back();
  if (s.samples.size() < 2 || total <= 0) return s.samples.back();
  // An ease that overshoots is held at the ends of the path.
  const float at = std::clamp(k, 0.0f, 1.0f) * total;
  std::size_t i = 1;
  while (i + 1 < s.lengths.size() && s.lengths[i] < at) ++i;
  const float seg = s.lengths[i] - s.lengths[i - 1];
  // Coinciding samples make a piece of length 0; taking its end avoids dividing by zero.
  const float f = seg > 0 ? (at - s.lengths[i - 1]) / seg : 1.0f;
  return s.samples[i - 1] + (s.samples[i] - s.samples[i - 1]) * f;
}

// One typing unit: a whole tag (not counted) or one UTF-8 code point.
std::size_t UnitEnd(const std::string& text, std::size_t i, bool richText, bool& counted) {
  // Requires i to be inside the text. Returns the index just past the unit, which is always
  // greater than i, so callers' loops advance.
  counted = true;
  if (richText && text[i] == '<') {
    // A tag runs to the next '>', whatever lies between. Without one, the '<' is typed like any
    // other character.
    const std::size_t close = text.find('>', i);
    if (close != std::string::npos) {
      counted = false;
      return close + 1;
    }
  }
  // The lead byte tells the length: "안" begins with 0xEC, so it takes 3 bytes. Without the
  // unsigned cast, a signed char would make such bytes negative and pass the first test. A stray
  // continuation byte counts as one unit.
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text must not lead past it.
  return std::min(text.size(), i + len);
}

// start is read when the motion begins; the other fields are set when the tween is made. length
// counts typing units, not bytes.
struct TextState {
  std::string start;
  std::string end;
  bool richText = true;
  std::size_t length = 0;
};

}  // namespace

// "<b>Hi</b>" gives 2 with richText and 9 without.
std::size_t TextLength(const std::string& text, bool richText) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    bool counted;
    i = UnitEnd(text, i, richText, counted);
    count += counted ? 1 : 0;
  }
  return count;
}

// Stops in front of the first counted unit beyond count, so tags next to the cut are included: for
// "<b>Hi</b>" a count of 1 gives "<b>H" and 2 gives the whole text. A count past the end also
// returns everything.
std::string TextPrefix(const std::string& text, std::size_t count, bool richText) {
  std::size_t i = 0, seen = 0;
  while (i < text.size()) {
    bool counted;
    const std::size_t next = UnitEnd(text, i, richText, counted);
    if (counted && seen == count) break;
    seen += counted ? 1 : 0;
    i = next;
  }
  return text.substr(0, i);
}

ValueTweenPtr Move(engine::Transform* target, Vector3 end, float duration, bool snapping,
                   const char* operation) {
  return Bind<Vector3>(
      target, operation, "Transform", [](engine::Transform& t) { return t.position(); },
      [](engine::Transform& t, Vector3 v) { t.SetPosition(v); }, end, duration, snapping);
}

ValueTweenPtr LocalMove(engine::Transform* target, Vector3 end, float duration, bool snapping,
                        const char* operation) {
  return Bind<Vector3>(
      target, operation, "Transform", [](engine::Transform& t) { return t.localPosition(); },
      [](engine::Transform& t, Vector3 v) { t.SetLocalPosition(v); }, end, duration, snapping);
}

ValueTweenPtr Scale(engine::Transform* target, Vector3 end, float duration, const char* operation) {
  return Bind<Vector3>(
      target, operation, "Transform", [](engine::Transform& t) { return t.localScale(); },
      [](engine::Transform& t, Vector3 v) { t.SetLocalScale(v); }, end, duration);
}

ValueTweenPtr ScaleAxis(engine::Transform* target, int axis, float end, float duration,
                        const char* operation) {
  return Bind<float>(
      target, operation, "Transform",
      [axis](engine::Transform& t) {
        Vector3 s = t.localScale();
        return Axis(s, axis);
      },
      [axis](engine::Transform& t, float v) {
        // The scale is read afresh for each write, so tweens of different axes can run on one
        // object without undoing each other.
        Vector3 s = t.localScale();
        Axis(s, axis) = v;
        t.SetLocalScale(s);
      },
      end, duration);
}

// Each step is worked out from the captured start, never from the current rotation, so rounding
// doesn't build up over the frames.
ValueTweenPtr Rotate(engine::Transform* target, Vector3 end, float duration, RotateMode mode,
                     const char* operation) {
  struct State {
    Vector3 startEuler;
    engine::Quaternion startLocal, startWorld;
  };
  auto begin = [](engine::Transform& t, State& s) {
    s.startEuler = t.localEulerAngles();
    s.startLocal = t.localRotation();
    s.startWorld = t.rotation();
  };
  auto step = [end, mode](engine::Transform& t, State& s, float k) {
    switch (mode) {
      case RotateMode::FastBeyond360:
        // Plain interpolation of the angles: from 10 to 370, halfway is 190, a full turn. Fast
        // would see a difference of 0 there and not turn.
        t.SetLocalEulerAngles(s.startEuler + (end - s.startEuler) * k);
        break;
      case RotateMode::WorldAxisAdd:
        // The side of the product decides the axes: the added turn stands left of the start here
        // and right of it in LocalAxisAdd. Scaling the angles before making the quaternion keeps
        // turns beyond 360 degrees on an axis.
        t.SetRotation(engine::Quaternion::Euler(end * k) * s.startWorld);
        break;
      case RotateMode::LocalAxisAdd:
        t.SetLocalRotation(s.startLocal * engine::Quaternion::Euler(end * k));
        break;
      default: {  // Fast: each angle the short way round
        // From 350 to 10 the raw -340 wraps to 20, so the angle climbs through 360 to 370. Mode
        // values without a case land here as well.
        const Vector3 d{WrapDelta(end.x - s.startEuler.x), WrapDelta(end.y - s.startEuler.y),
                        WrapDelta(end.z - s.startEuler.z)};
        t.SetLocalEulerAngles(s.startEuler + d * k);
      }
    }
  };
  return Progress(target, operation, "Transform", std::make_shared<State>(), begin, step, duration);
}

ValueTweenPtr Path(engine::Transform* target, std::vector<Vector3> nodes, float duration, PathType, PathMode,
                   int resolution, const char* operation) {
  auto state = std::make_shared<PathState>();
  state->nodes = std::move(nodes);
  // At least one sample per segment: with 0 the segment loop in BuildPath would add no points.
  state->resolution = std::max(1, resolution);
  // The curve is built from where the object stands when the motion begins, not when the tween was
  // created.
  auto begin = [](engine::Transform& t, PathState& s) { BuildPath(s, t.position()); };
  auto step = [](engine::Transform& t, PathState& s, float k) { t.SetPosition(PathPoint(s, k)); };
  return Progress(target, operation, "Transform", state, begin, step, duration);
}

ValueTweenPtr AnchorPos(ui::RectTransform* target, Vector2 end, float duration, bool snapping,
                        const char* operation) {
  return Bind<Vector2>(
      target, operation, "RectTransform", [](ui::RectTransform& t) { return t.anchoredPosition(); },
      [](ui::RectTransform& t, Vector2 v) { t.SetAnchoredPosition(v); }, end, duration, snapping);
}

ValueTweenPtr AnchorPos3D(ui::RectTransform* target, Vector3 end, float duration, bool snapping,
                          const char* operation) {
  return Bind<Vector3>(
      target, operation, "RectTransform", [](ui::RectTransform& t) { return t.anchoredPosition3D(); },
      [](ui::RectTransform& t, Vector3 v) { t.SetAnchoredPosition3D(v); }, end, duration, snapping);
}

ValueTweenPtr AnchorPosAxis(ui::RectTransform* target, int axis, float end, float duration, bool snapping,
                            const char* operation) {
  return Bind<float>(
      target, operation, "RectTransform",
      [axis](ui::RectTransform& t) {
        Vector2 p = t.anchoredPosition();
        return Axis(p, axis);
      },
      [axis](ui::RectTransform& t, float v) {
        // Reads the current position first, so the other axis keeps whatever it holds at this
        // moment.
        Vector2 p = t.anchoredPosition();
        Axis(p, axis) = v;
        t.SetAnchoredPosition(p);
      },
      end, duration, snapping);
}

ValueTweenPtr SizeDelta(ui::RectTransform* target, Vector2 end, float duration, bool snapping,
                        const char* operation) {
  return Bind<Vector2>(
      target, operation, "RectTransform", [](ui::RectTransform& t) { return t.sizeDelta(); },
      [](ui::RectTransform& t, Vector2 v) { t.SetSizeDelta(v); }, end, duration, snapping);
}

// The setter writes the whole colour, alpha included, so a Fade on the same Graphic shares that
// channel with it.
ValueTweenPtr Color(ui::Graphic* target, engine::Color end, float duration, const char* operation) {
  return Bind<engine::Color>(
      target, operation, "Graphic", [](ui::Graphic& g) { return g.color(); },
      [](ui::Graphic& g, engine::Color c) { g.SetColor(c); }, end, duration);
}

ValueTweenPtr Fade(ui::Graphic* target, float alpha, float duration, const char* operation) {
  return Bind<float>(
      target, operation, "Graphic", [](ui::Graphic& g) { return g.color().a; },
      [](ui::Graphic& g, float a) {
        // Red, green and blue are taken from the current colour, leaving room for other changes to
        // them during the fade.
        engine::Color c = g.color();
        c.a = a;
        g.SetColor(c);
      },
      alpha, duration);
}

ValueTweenPtr Fade(ui::CanvasGroup* target, float alpha, float duration, const char* operation) {
  return Bind<float>(
      target, operation, "CanvasGroup", [](ui::CanvasGroup& g) { return g.alpha(); },
      [](ui::CanvasGroup& g, float a) { g.SetAlpha(a); }, alpha, duration);
}

ValueTweenPtr FillAmount(ui::Image* target, float end, float duration, const char* operation) {
  return Bind<float>(
      target, operation, "Image", [](ui::Image& i) { return i.fillAmount(); },
      [](ui::Image& i, float v) { i.SetFillAmount(v); }, end, duration);
}

ValueTweenPtr MaterialColor(const engine::MaterialPtr& target, const std::string& property, engine::Color end,
                            float duration, const char* operation) {
  // The lambdas hold their own copy of the MaterialPtr, so this doesn't use Bind's weak handle or
  // its target check.
  if (!target) ThrowNoTarget(operation, "Material");
  // Looked up once here, sparing each update the search by name.
  const int id = engine::Material::PropertyToID(property);
  return Tween::To<engine::Color>([target, id] { return target->GetColor(id); },
                                  [target, id](engine::Color c) { target->SetColor(id, c); }, end, duration);
}

ValueTweenPtr MaterialFade(const engine::MaterialPtr& target, const std::string& property, float alpha,
                           float duration, const char* operation) {
  if (!target) ThrowNoTarget(operation, "Material");
  const int id = engine::Material::PropertyToID(property);
  return Tween::To<float>([target, id] { return target->GetColor(id).a; },
                          [target, id](float a) {
                            engine::Color c = target->GetColor(id);
                            c.a = a;
                            target->SetColor(id, c);
                          },
                          alpha, duration);
}

ValueTweenPtr TypeText(ui::Text* target, std::string end, float duration, bool richText,
                       const char* operation) {
  auto state = std::make_shared<TextState>();
  state->end = std::move(end);
  state->richText = richText;
  // Counted once, as the new text doesn't change during the tween.
  state->length = TextLength(state->end, richText);
  auto begin = [](ui::Text& t, TextState& s) { s.start = t.text(); };
  auto step = [](ui::Text& t, TextState& s, float k) {
    // The small addition lifts products that rounding left just under a whole number: 2.99999
    // counts as 3 units. The clamp keeps an overshooting ease within the text.
    const auto n = static_cast<std::size_t>(std::floor(std::clamp(k, 0.0f, 1.0f) * s.length + 1e-4f));
    // The typed part of the new text, then what is left of the old one.
    std::string shown = TextPrefix(s.end, std::min(n, s.length), s.richText);
    // As many units are dropped from the old text as were typed: "cat" turning into "dog" shows
    // "dat" after one unit and "dot" after two.
    const std::string oldHead = TextPrefix(s.start, n, s.richText);
    shown += s.start.substr(oldHead.size());
    // Many updates fall within the same character; they leave the label untouched.
    if (shown != t.text()) t.SetText(std::move(shown));
  };
  return Progress(target, operation, "Text", state, begin, step, duration);
}

// Two separate properties travel as one vector, so width and height share one progress and one
// ease.
ValueTweenPtr PreferredSize(ui::LayoutElement* target, Vector2 end, float duration, bool snapping,
                            const char* operation) {
  return Bind<Vector2>(
      target, operation, "LayoutElement",
      [](ui::LayoutElement& e) {
        return Vector2{e.preferredWidth(), e.preferredHeight()};
      },
      [](ui::LayoutElement& e, Vector2 v) {
        e.SetPreferredWidth(v.x);
        e.SetPreferredHeight(v.y);
      },
      end, duration, snapping);
}

ValueTweenPtr NormalizedPos(ui::ScrollRect* target, Vector2 end, float duration, bool snapping,
                            const char* operation) {
  return Bind<Vector2>(
      target, operation, "ScrollRect", [](ui::ScrollRect& s) { return s.normalizedPosition(); },
      [](ui::ScrollRect& s, Vector2 v) { s.SetNormalizedPosition(v); }, end, duration, snapping);
}

ValueTweenPtr NormalizedPosAxis(ui::ScrollRect* target, int axis, float end, float duration, bool snapping,
                                const char* operation) {
  return Bind<float>(
      target, operation, "ScrollRect",
      [axis](ui::ScrollRect& s) {
        // The scroll rect has an accessor per axis, so the other axis is neither read nor written.
        // Any axis but 0 is vertical.
        return axis == 0 ? s.horizontalNormalizedPosition() : s.verticalNormalizedPosition();
      },
      [axis](ui::ScrollRect& s, float v) {
        if (axis == 0) {
          s.SetHorizontalNormalizedPosition(v);
        } else {
          s.SetVerticalNormalizedPosition(v);
        }
      },
      end, duration, snapping);
}

}  // namespace tween::props
