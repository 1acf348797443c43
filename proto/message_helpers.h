// What the service-platform message classes offer beyond the generated code:
// equality and hash that see unknown fields, the JSON text form written into
// log lines, and the parse of reply bodies.
//
//   auto rsp = proto::Parse<proto::LogSrvLoginRsp>(body);   // throws ProtocolError
//   log.Info("response decoded: " + proto::ToString(rsp));
//   if (rsp == cached) ...                                   // unknown fields count
#pragma once

#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

namespace zuvanti::tessel::proto {

// Raised when bytes are not a valid encoding of the wanted message type
// (truncated data, a malformed varint or tag, a length past the end).
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when both messages are of the same type, every declared field is equal
// (an absent sub-message differs from a present empty one) and the unknown
// fields are equal. Unknown fields compare per field number and wire type in
// the order they arrived; the order between different numbers does not count.
bool Equals(const google::protobuf::Message& a, const google::protobuf::Message& b);

// A hash that agrees with Equals: equal messages give equal hashes. The values
// themselves are not stable across builds.
std::size_t GetHashCode(const google::protobuf::Message& message);

// The message's JSON text for log lines, on one line: fields at their default
// left out, JSON names of the fields, 64-bit integers quoted, enumerations by
// name (a number without a name as the number), bytes in base64, unknown fields
// not shown. Text that is not valid UTF-8 is shown with U+FFFD in place of each
// bad sequence. Never parsed back.
std::string ToString(const google::protobuf::Message& message);

// Clears `out`, then decodes `bytes` into it. A declared string field whose
// bytes are not valid UTF-8 is accepted, each bad sequence replaced by U+FFFD
// (see docs/proto.md). Throws ProtocolError on input that is not a valid
// encoding; `out` is left empty then.
void ParseInto(std::string_view bytes, google::protobuf::Message& out);

// The type's parse from bytes: a new message, then ParseInto.
template <class T>
requires std::derived_from<T, google::protobuf::Message> T Parse(std::string_view bytes) {
  T message;
  ParseInto(bytes, message);
  return message;
}

// Replaces each ill-formed sequence of `text` by U+FFFD (one per maximal
// ill-formed subpart, as the Unicode standard recommends). Returns true when
// something was replaced.
bool RepairUtf8(std::string_view text, std::string& repaired);

// Value equality for the generated message classes of this namespace, found by
// argument-dependent lookup (`a == b`, `a != b`).
template <class T>
requires std::derived_from<T, google::protobuf::Message>
bool operator==(const T& a, const T& b) {
  return Equals(a, b);
}

// Function objects for unordered containers of messages.
struct MessageHash {
  std::size_t operator()(const google::protobuf::Message& m) const { return GetHashCode(m); }
};
struct MessageEqual {
  bool operator()(const google::protobuf::Message& a, const google::protobuf::Message& b) const {
    return Equals(a, b);
  }
};

}  // namespace zuvanti::tessel::proto
