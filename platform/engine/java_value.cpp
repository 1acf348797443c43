#include "engine/java_value.h"

#include <atomic>

namespace engine {

std::string_view ToString(JavaType type) {
  switch (type) {
    case JavaType::Void:
      return "void";
    case JavaType::Boolean:
      return "boolean";
    case JavaType::Int:
      return "int";
    case JavaType::Long:
      return "long";
    case JavaType::Float:
      return "float";
    case JavaType::Double:
      return "double";
    case JavaType::String:
      return "java.lang.String";
    case JavaType::IntArray:
      return "int[]";
    case JavaType::LongArray:
      return "long[]";
    case JavaType::Object:
      return "java.lang.Object";
  }
  return "void";
}

JavaException::JavaException(std::string javaClass, std::string message, std::string stackTrace)
    : std::runtime_error(javaClass + ": " + message),
      javaClass_(std::move(javaClass)),
      message_(std::move(message)),
      stackTrace_(std::move(stackTrace)) {}

JavaObject JavaObject::Make(std::string className) {
  static std::atomic<std::uint64_t> nextId{0};
  JavaObject o;
  o.data_ = std::make_shared<const Data>(Data{std::move(className), ++nextId});
  return o;
}

const std::string& JavaObject::className() const {
  static const std::string empty;
  return data_ ? data_->className : empty;
}

JavaValue JavaValue::Null(JavaType type) {
  if (type != JavaType::String && type != JavaType::IntArray && type != JavaType::LongArray &&
      type != JavaType::Object)
    throw std::invalid_argument("only reference kinds can be null, not " + std::string(ToString(type)));
  JavaValue v;
  v.type_ = type;
  v.null_ = true;
  return v;
}

namespace {

[[noreturn]] void WrongKind(JavaType have, JavaType want) {
  throw JavaException("java.lang.ClassCastException",
                      std::string(ToString(have)) + " cannot be read as " + std::string(ToString(want)));
}

template <class T>
const T& Get(const std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                                std::vector<std::int32_t>, std::vector<std::int64_t>, JavaObject>& value,
             JavaType have, JavaType want) {
  if (have != want) WrongKind(have, want);
  return std::get<T>(value);
}

}  // namespace

bool JavaValue::AsBool() const {
  return Get<bool>(value_, type_, JavaType::Boolean);
}
std::int32_t JavaValue::AsInt() const {
  return Get<std::int32_t>(value_, type_, JavaType::Int);
}
std::int64_t JavaValue::AsLong() const {
  return Get<std::int64_t>(value_, type_, JavaType::Long);
}
float JavaValue::AsFloat() const {
  return Get<float>(value_, type_, JavaType::Float);
}
double JavaValue::AsDouble() const {
  return Get<double>(value_, type_, JavaType::Double);
}

const std::string& JavaValue::AsString() const {
  static const std::string empty;
  if (type_ != JavaType::String) WrongKind(type_, JavaType::String);
  return null_ ? empty : std::get<std::string>(value_);
}

const std::vector<std::int32_t>& JavaValue::AsIntArray() const {
  static const std::vector<std::int32_t> empty;
  if (type_ != JavaType::IntArray) WrongKind(type_, JavaType::IntArray);
  return null_ ? empty : std::get<std::vector<std::int32_t>>(value_);
}

const std::vector<std::int64_t>& JavaValue::AsLongArray() const {
  static const std::vector<std::int64_t> empty;
  if (type_ != JavaType::LongArray) WrongKind(type_, JavaType::LongArray);
  return null_ ? empty : std::get<std::vector<std::int64_t>>(value_);
}

JavaObject JavaValue::AsObject() const {
  if (type_ != JavaType::Object) WrongKind(type_, JavaType::Object);
  return null_ ? JavaObject() : std::get<JavaObject>(value_);
}

namespace {

std::string PrimitiveOrReference(JavaType type) {
  switch (type) {
    case JavaType::Void:
      return "V";
    case JavaType::Boolean:
      return "Z";
    case JavaType::Int:
      return "I";
    case JavaType::Long:
      return "J";
    case JavaType::Float:
      return "F";
    case JavaType::Double:
      return "D";
    case JavaType::String:
      return "Ljava/lang/String;";
    case JavaType::IntArray:
      return "[I";
    case JavaType::LongArray:
      return "[J";
    case JavaType::Object:
      return "Ljava/lang/Object;";
  }
  return "V";
}

}  // namespace

std::string JavaValue::Descriptor() const {
  if (type_ != JavaType::Object || null_) return PrimitiveOrReference(type_);
  std::string name = std::get<JavaObject>(value_).className();
  for (char& c : name)
    if (c == '.') c = '/';
  return "L" + name + ";";
}

std::string JavaMethodDescriptor(const std::vector<JavaValue>& args, JavaType result) {
  std::string d = "(";
  for (const auto& a : args) d += a.Descriptor();
  // A result's class is not known before the call; objects read as java.lang.Object.
  return d + ")" + PrimitiveOrReference(result);
}

}  // namespace engine
