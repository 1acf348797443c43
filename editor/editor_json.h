// The JSON form of the level editor's records: nlohmann's ordered_json, so
// members are written in the order a record declares them, and the readers a
// record's from_json uses for its members.
//
//   void from_json(const Json& j, LevelList& list) {
//     ReadMember(j, "fileName", list.fileName);   // a missing member keeps its default
//   }
//   std::string text = ToJsonText(list);           // 4-blank indentation, UTF-8, no BOM
//
// A member of the wrong type (a string where a number belongs, a number
// outside 32 bits) is std::runtime_error naming the member. A missing member,
// or one that is null, keeps the record's default.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ZuFramework::Editor {

using Json = nlohmann::ordered_json;

// Refuses anything but a JSON object where a record belongs.
void RequireRecord(const Json& j, const char* what);

int ReadInt(const Json& value, const char* key);
bool ReadBool(const Json& value, const char* key);
std::string ReadString(const Json& value, const char* key);

// The member's value, or null when it is missing.
const Json* FindMember(const Json& j, const char* key);

inline void ReadValue(const Json& value, const char* key, int& field) {
  field = ReadInt(value, key);
}
inline void ReadValue(const Json& value, const char* key, bool& field) {
  field = ReadBool(value, key);
}
inline void ReadValue(const Json& value, const char* key, std::string& field) {
  field = ReadString(value, key);
}

// A record held by value: read in place over its defaults (null keeps them).
template <class T>
requires requires(const Json& j, T& t) {
  from_json(j, t);
}
void ReadValue(const Json& value, const char*, T& field) {
  if (!value.is_null()) from_json(value, field);
}

// A record held by reference: a fresh record of defaults, read from the value.
template <class T>
void ReadValue(const Json& value, const char* key, std::shared_ptr<T>& field) {
  auto record = std::make_shared<T>();
  ReadValue(value, key, *record);
  field = std::move(record);
}

template <class T>
void ReadValue(const Json& value, const char* key, std::vector<T>& list) {
  if (!value.is_array()) throw std::runtime_error(std::string("member \"") + key + "\" must be a list");
  std::vector<T> read;
  read.reserve(value.size());
  for (const Json& element : value) ReadValue(element, key, read.emplace_back());
  list = std::move(read);
}

// Reads the member when it is present and not null.
template <class T>
void ReadMember(const Json& j, const char* key, T& field) {
  const Json* value = FindMember(j, key);
  if (value && !value->is_null()) ReadValue(*value, key, field);
}

// A record's JSON text as the editor stores it.
template <class T>
std::string ToJsonText(const T& record) {
  Json j;
  to_json(j, record);
  return j.dump(4);
}

}  // namespace ZuFramework::Editor
