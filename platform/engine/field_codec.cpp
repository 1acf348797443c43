#include "engine/field_codec.h"

#include <charconv>
#include <cstdlib>

#include "engine/component.h"
#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/object_template.h"

namespace engine {

namespace {

constexpr const char* kRefKey = "$ref";
constexpr const char* kTemplateKey = "$template";

// The value as short text for error messages.
std::string Shown(const nlohmann::json& j) {
  std::string text = j.dump();
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

}  // namespace

void FieldValue::Fail(std::string_view expected) const {
  throw FieldError("expected " + std::string(expected) + ", got " + Shown(json_));
}

namespace detail {

int ReadNumbers(const FieldValue& v, float* out, int min, int max, std::string_view what) {
  const auto& j = v.json();
  if (!j.is_array() || static_cast<int>(j.size()) < min || static_cast<int>(j.size()) > max) v.Fail(what);
  int n = 0;
  for (const auto& item : j) {
    if (!item.is_number()) v.Fail(what);
    out[n++] = item.get<float>();
  }
  return n;
}

nlohmann::json Numbers(std::initializer_list<float> values) {
  nlohmann::json j = nlohmann::json::array();
  for (float f : values) j.push_back(ShortestNumber(f));
  return j;
}

nlohmann::json ShortestNumber(float value) {
  if (!std::isfinite(value)) return value;
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return value;
  return std::strtod(std::string(text, end).c_str(), nullptr);
}

GameObject* ReadObjectReference(const FieldValue& v) {
  const auto& j = v.json();
  if (j.is_null()) return nullptr;
  if (!j.is_object() || j.size() != 1 || !j.contains(kRefKey) || !j[kRefKey].is_string())
    v.Fail("a reference {\"$ref\": \"path\"} or null");
  std::string path = j[kRefKey].get<std::string>();
  GameObject* object = v.context().ObjectAt(path);
  if (object == nullptr) throw FieldError("the reference \"" + path + "\" names no object of the template");
  return object;
}

nlohmann::json WriteObjectReference(const GameObject* object, const FieldOutput& out) {
  if (object == nullptr) return nullptr;
  std::optional<std::string> path = out.context().PathOf(object);
  if (!path) return nullptr;  // outside the tree: a template cannot hold it
  return nlohmann::json{{kRefKey, *path}};
}

const GameObject* OwnerOf(const Object* object) {
  if (object == nullptr) return nullptr;
  if (auto* go = dynamic_cast<const GameObject*>(object)) return go;
  if (auto* c = dynamic_cast<const Component*>(object)) return c->gameObject();
  return nullptr;
}

}  // namespace detail

Quaternion FieldCodec<Quaternion>::Read(const FieldValue& v) {
  float n[4];
  int count = detail::ReadNumbers(v, n, 3, 4, "Euler angles [x, y, z] or a quaternion [x, y, z, w]");
  if (count == 3) return Quaternion::Euler(n[0], n[1], n[2]);
  Quaternion q{n[0], n[1], n[2], n[3]};
  if (!(Quaternion::Dot(q, q) > 1e-12f)) v.Fail("a non-zero quaternion");
  return Quaternion::Normalize(q);
}

nlohmann::json FieldCodec<Quaternion>::Write(Quaternion q, const FieldOutput&) {
  Vector3 e = q.eulerAngles();
  return detail::Numbers({e.x, e.y, e.z});
}

Color32 FieldCodec<Color32>::Read(const FieldValue& v) {
  float n[4] = {0, 0, 0, 255};
  detail::ReadNumbers(v, n, 3, 4, "[r, g, b, a] with channels 0..255");
  for (float c : n) {
    if (c < 0 || c > 255 || c != static_cast<float>(static_cast<int>(c)))
      v.Fail("[r, g, b, a] with channels 0..255");
  }
  return {static_cast<std::uint8_t>(n[0]), static_cast<std::uint8_t>(n[1]), static_cast<std::uint8_t>(n[2]),
          static_cast<std::uint8_t>(n[3])};
}

AnimationCurve FieldCodec<AnimationCurve>::Read(const FieldValue& v) {
  const auto& j = v.json();
  const nlohmann::json* keys = &j;
  AnimationCurve curve;
  if (j.is_object()) {
    if (!j.contains("keys")) v.Fail("a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}");
    keys = &j["keys"];
    if (j.contains("preWrapMode")) curve.SetPreWrapMode(v.With(j["preWrapMode"]).As<WrapMode>());
    if (j.contains("postWrapMode")) curve.SetPostWrapMode(v.With(j["postWrapMode"]).As<WrapMode>());
  }
  if (!keys->is_array()) v.Fail("a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}");
  std::vector<Keyframe> frames;
  for (const auto& key : *keys) {
    float n[4] = {0, 0, 0, 0};
    detail::ReadNumbers(v.With(key), n, 2, 4, "a key [time, value, inTangent, outTangent]");
    frames.push_back({n[0], n[1], n[2], n[3]});
  }
  curve.SetKeys(std::move(frames));
  return curve;
}

nlohmann::json FieldCodec<AnimationCurve>::Write(const AnimationCurve& c, const FieldOutput&) {
  nlohmann::json keys = nlohmann::json::array();
  for (const auto& k : c.keys())
    keys.push_back(detail::Numbers({k.time, k.value, k.inTangent, k.outTangent}));
  return {{"keys", keys},
          {"preWrapMode", static_cast<int>(c.preWrapMode())},
          {"postWrapMode", static_cast<int>(c.postWrapMode())}};
}

std::shared_ptr<const ObjectTemplate> FieldCodec<std::shared_ptr<const ObjectTemplate>>::Read(
    const FieldValue& v) {
  const auto& j = v.json();
  if (j.is_null()) return nullptr;
  if (!j.is_object() || j.size() != 1 || !j.contains(kTemplateKey) || !j[kTemplateKey].is_string())
    v.Fail("a template reference {\"$template\": \"asset path\"} or null");
  std::string path = j[kTemplateKey].get<std::string>();
  auto found = v.context().TemplateAt(path);
  if (!found)
    Console::Warning("template field: no template is registered under \"" + path + "\"; it reads as none");
  return found;
}

nlohmann::json FieldCodec<std::shared_ptr<const ObjectTemplate>>::Write(
    const std::shared_ptr<const ObjectTemplate>& t, const FieldOutput&) {
  if (!t || t->assetPath().empty()) return nullptr;
  return nlohmann::json{{kTemplateKey, t->assetPath()}};
}

std::shared_ptr<const Mesh> FieldCodec<std::shared_ptr<const Mesh>>::Read(const FieldValue& v) {
  const nlohmann::json& j = v.json();
  if (j.is_null()) return nullptr;
  if (!j.is_object() || !j.contains("vertices") || !j.contains("triangles") || !j["vertices"].is_array())
    v.Fail("a mesh {\"vertices\": [[x, y, z], ...], \"triangles\": [...]} or null");
  std::vector<Vector3> vertices;
  for (const auto& p : j["vertices"]) vertices.push_back(v.With(p).As<Vector3>());
  std::vector<int> triangles = v.With(j["triangles"]).As<std::vector<int>>();
  try {
    return std::make_shared<const Mesh>(j.value("name", ""), std::move(vertices), std::move(triangles));
  } catch (const std::invalid_argument& e) {
    v.Fail(std::string("a mesh whose triangles name its vertices (") + e.what() + ")");
  }
}

nlohmann::json FieldCodec<std::shared_ptr<const Mesh>>::Write(const std::shared_ptr<const Mesh>& mesh,
                                                              const FieldOutput& out) {
  if (!mesh) return nullptr;
  nlohmann::json vertices = nlohmann::json::array();
  for (Vector3 p : mesh->vertices()) vertices.push_back(out.Encode(p));
  return {{"name", mesh->name()}, {"vertices", vertices}, {"triangles", mesh->triangles()}};
}

}  // namespace engine
