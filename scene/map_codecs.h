// How the map board's records are written in object templates: a change
// entry {"_changeType", "regionIndex"}, a bind {"regionIndex", "ID"}, a
// region command {"commandType", "toPos", "toScale"}; missing keys keep the
// record's defaults.
//
//   cell->boardChange = value.As<std::vector<ZuFramework::BoardChange>>();
#pragma once

#include <nlohmann/json.hpp>

#include "engine/field_codec.h"
#include "scene/map_region.h"
#include "scene/map_types.h"
#include "scene/scene_command.h"

namespace engine {

namespace scene_codecs {
// The key is tested first because operator[] on a const json must not be given a missing key. Only
// an absent key yields the fallback; a key that is present, even with null, goes through As<T>.
template <class T>
T Member(const FieldValue& v, const char* key, T fallback) {
  const nlohmann::json& j = v.json();
  if (!j.is_object()) v.Fail("an object");
  return j.contains(key) ? v.With(j[key]).As<T>() : fallback;
}
}  // namespace scene_codecs

template <>
struct FieldCodec<ZuFramework::BoardChange> {
  static ZuFramework::BoardChange Read(const FieldValue& v) {
    // The values fill the record by position, so their order must follow the order of its members.
    return {scene_codecs::Member(v, "_changeType", ZuFramework::ChangeType::Start),
            scene_codecs::Member<std::int32_t>(v, "regionIndex", 0)};
  }
  static nlohmann::json Write(const ZuFramework::BoardChange& c, const FieldOutput& out) {
    // Each inner pair starts with a string, which makes nlohmann::json build an object instead of
    // nested arrays. The enum goes through Encode, the counterpart of the As<T> used in Read.
    return {{"_changeType", out.Encode(c._changeType)}, {"regionIndex", c.regionIndex}};
  }
};

template <>
struct FieldCodec<ZuFramework::BoardBind> {
  static ZuFramework::BoardBind Read(const FieldValue& v) {
    return {scene_codecs::Member<std::int32_t>(v, "regionIndex", 0),
            scene_codecs::Member<std::int32_t>(v, "ID", 0)};
  }
  static nlohmann::json Write(const ZuFramework::BoardBind& b, const FieldOutput&) {
    // Both members are plain integers, so the output helper is not needed and stays unnamed.
    return {{"regionIndex", b.regionIndex}, {"ID", b.ID}};
  }
};

template <>
struct FieldCodec<ZuFramework::BaseChangeCommand> {
  static ZuFramework::BaseChangeCommand Read(const FieldValue& v) {
    // The fallbacks also fix T: the enum and Vector3 are deduced from them, so no explicit
    // template argument is needed.
    return {scene_codecs::Member(v, "commandType", ZuFramework::ChangeCommandType::None),
            scene_codecs::Member(v, "toPos", Vector3{}), scene_codecs::Member(v, "toScale", Vector3{})};
  }
  static nlohmann::json Write(const ZuFramework::BaseChangeCommand& c, const FieldOutput& out) {
    return {{"commandType", out.Encode(c.commandType)},
            {"toPos", out.Encode(c.toPos)},
            {"toScale", out.Encode(c.toScale)}};
  }
};

}  // namespace engine
