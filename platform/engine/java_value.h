// Values that cross the Java bridge: typed arguments and results (boolean,
// int, long, float, double, string, int and long arrays, object handles, and
// null for the reference kinds), Java object handles, and the Java error.
//
//   engine::JavaValue v(std::int64_t{42});      // a Java long, descriptor "J"
//   engine::JavaValue none = engine::JavaValue::Null(engine::JavaType::String);
//   throw engine::JavaException("java.lang.IllegalStateException", "not ready");
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

enum class JavaType { Void, Boolean, Int, Long, Float, Double, String, IntArray, LongArray, Object };

std::string_view ToString(JavaType type);

// An error raised on the Java side or by the bridge (unknown class, method or
// field, a signature that does not match). what() reads "<javaClass>: <message>".
class JavaException : public std::runtime_error {
 public:
  JavaException(std::string javaClass, std::string message, std::string stackTrace = {});
  const std::string& javaClass() const { return javaClass_; }
  const std::string& message() const { return message_; }
  const std::string& stackTrace() const { return stackTrace_; }

 private:
  std::string javaClass_;
  std::string message_;
  std::string stackTrace_;
};

// A handle on a Java object; copies refer to the same object. The default
// handle is null.
class JavaObject {
 public:
  JavaObject() = default;
  // A new object of the class (the host side makes the objects it hands out).
  static JavaObject Make(std::string className);

  bool isNull() const { return !data_; }
  explicit operator bool() const { return static_cast<bool>(data_); }
  const std::string& className() const;
  std::uint64_t id() const { return data_ ? data_->id : 0; }
  bool operator==(const JavaObject& other) const { return data_ == other.data_; }

  // An instance method through the bridge (see java_bridge.h); calling on a
  // null handle raises java.lang.NullPointerException.
  template <class R = void, class... Args>
  R Call(std::string_view method, Args&&... args) const;

 private:
  struct Data {
    std::string className;
    std::uint64_t id;
  };
  std::shared_ptr<const Data> data_;
};

class JavaValue {
 public:
  JavaValue() = default;  // void: no value
  JavaValue(bool v) : type_(JavaType::Boolean), value_(v) {}
  JavaValue(std::int32_t v) : type_(JavaType::Int), value_(v) {}
  JavaValue(std::int64_t v) : type_(JavaType::Long), value_(v) {}
  JavaValue(float v) : type_(JavaType::Float), value_(v) {}
  JavaValue(double v) : type_(JavaType::Double), value_(v) {}
  JavaValue(std::string v) : type_(JavaType::String), value_(std::move(v)) {}
  JavaValue(std::string_view v) : JavaValue(std::string(v)) {}
  JavaValue(const char* v) : JavaValue(std::string(v)) {}
  JavaValue(std::vector<std::int32_t> v) : type_(JavaType::IntArray), value_(std::move(v)) {}
  JavaValue(std::vector<std::int64_t> v) : type_(JavaType::LongArray), value_(std::move(v)) {}
  JavaValue(JavaObject v) : type_(JavaType::Object), null_(v.isNull()), value_(std::move(v)) {}

  // Null of a reference kind (String, IntArray, LongArray, Object).
  static JavaValue Null(JavaType type);

  JavaType type() const { return type_; }
  bool isNull() const { return null_; }

  // Reading another kind raises java.lang.ClassCastException.
  bool AsBool() const;
  std::int32_t AsInt() const;
  std::int64_t AsLong() const;
  float AsFloat() const;
  double AsDouble() const;
  const std::string& AsString() const;  // "" for a null string
  const std::vector<std::int32_t>& AsIntArray() const;
  const std::vector<std::int64_t>& AsLongArray() const;
  JavaObject AsObject() const;

  // The JNI type descriptor: "Z", "I", "J", "F", "D", "Ljava/lang/String;",
  // "[I", "[J", "L<class with slashes>;" ("Ljava/lang/Object;" for null), "V".
  std::string Descriptor() const;

 private:
  JavaType type_ = JavaType::Void;
  bool null_ = false;
  std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
               std::vector<std::int32_t>, std::vector<std::int64_t>, JavaObject>
      value_;
};

// The JNI descriptor of a method from its argument values and result kind.
std::string JavaMethodDescriptor(const std::vector<JavaValue>& args, JavaType result);

namespace detail {

// The result kind a C++ result type asks for.
template <class R>
constexpr JavaType JavaResultType() {
  if constexpr (std::is_void_v<R>)
    return JavaType::Void;
  else if constexpr (std::is_same_v<R, bool>)
    return JavaType::Boolean;
  else if constexpr (std::is_same_v<R, std::int32_t>)
    return JavaType::Int;
  else if constexpr (std::is_same_v<R, std::int64_t>)
    return JavaType::Long;
  else if constexpr (std::is_same_v<R, float>)
    return JavaType::Float;
  else if constexpr (std::is_same_v<R, double>)
    return JavaType::Double;
  else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, std::optional<std::string>>)
    return JavaType::String;
  else if constexpr (std::is_same_v<R, std::vector<std::int32_t>>)
    return JavaType::IntArray;
  else if constexpr (std::is_same_v<R, std::vector<std::int64_t>>)
    return JavaType::LongArray;
  else if constexpr (std::is_same_v<R, JavaObject>)
    return JavaType::Object;
  else
    static_assert(sizeof(R) == 0, "no Java kind for this result type");
}

// std::string reads a null string as ""; std::optional<std::string> as nullopt.
template <class R>
R FromJava(const JavaValue& v) {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_same_v<R, bool>)
    return v.AsBool();
  else if constexpr (std::is_same_v<R, std::int32_t>)
    return v.AsInt();
  else if constexpr (std::is_same_v<R, std::int64_t>)
    return v.AsLong();
  else if constexpr (std::is_same_v<R, float>)
    return v.AsFloat();
  else if constexpr (std::is_same_v<R, double>)
    return v.AsDouble();
  else if constexpr (std::is_same_v<R, std::string>)
    return v.AsString();
  else if constexpr (std::is_same_v<R, std::optional<std::string>>)
    return v.isNull() ? std::nullopt : std::optional<std::string>(v.AsString());
  else if constexpr (std::is_same_v<R, std::vector<std::int32_t>>)
    return v.AsIntArray();
  else if constexpr (std::is_same_v<R, std::vector<std::int64_t>>)
    return v.AsLongArray();
  else if constexpr (std::is_same_v<R, JavaObject>)
    return v.AsObject();
}

}  // namespace detail

}  // namespace engine
