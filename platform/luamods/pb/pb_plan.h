// Codec plans: what pb.encode and pb.decode need of each message type, compiled once from the
// libprotobuf descriptors when a schema is loaded, so that a call walks plain arrays instead of
// reflection. Field names, oneof names, enum value names and type names live once in `keys`; the Lua
// side holds them as strings in one table (by the same 1-based index), so no name is pushed or hashed
// per call.
//
//   pbplan::Plan plan;
//   plan.Compile(pool_files);                       // every message type of the files, and what they use
//   const pbplan::Message& m = plan.messages[plan.MessageIndex(descriptor)];
//   const pbplan::Field* f = m.Find(number);
#pragma once

#include <google/protobuf/descriptor.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pbplan {

// Field types, numbered as in descriptor.proto (FieldDescriptor::Type).
enum Type : uint8_t {
  kDouble = 1,
  kFloat = 2,
  kInt64 = 3,
  kUInt64 = 4,
  kInt32 = 5,
  kFixed64 = 6,
  kFixed32 = 7,
  kBool = 8,
  kString = 9,
  kGroup = 10,
  kMessage = 11,
  kBytes = 12,
  kUInt32 = 13,
  kEnum = 14,
  kSFixed32 = 15,
  kSFixed64 = 16,
  kSInt32 = 17,
  kSInt64 = 18,
};

enum Wire : uint8_t {
  kVarint = 0,
  kFixed64Wire = 1,
  kLengthDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kFixed32Wire = 5
};

// The wire type one value of `t` travels in.
Wire WireOf(Type t);

// How the encoder writes one value of a field: integers by their value range and wire form.
enum Op : uint8_t {
  kOpInt32,     // int32: varint, negatives sign-extended
  kOpUInt32,    // uint32
  kOpSInt32,    // sint32: zigzag varint
  kOpInt64,     // int64
  kOpUInt64,    // uint64
  kOpSInt64,    // sint64
  kOpFixed32,   // fixed32 (uint32 range)
  kOpSFixed32,  // sfixed32 (int32 range)
  kOpFixed64,   // fixed64 (uint64 range)
  kOpSFixed64,  // sfixed64 (int64 range)
  kOpBool,
  kOpFloat,
  kOpDouble,
  kOpEnum,
  kOpString,   // string and bytes
  kOpMessage,  // message and group
};

// A field's default value, already parsed (proto2 defaults, or the zero of the type).
struct Default {
  int64_t i = 0;  // integers, bools, enum numbers (uint64 as its bit pattern)
  double d = 0;   // float and double
  std::string s;  // string and bytes
};

struct Field {
  uint32_t number = 0;
  Type type = kInt32;
  Wire wire = kVarint;  // of one value
  Op op = kOpInt32;     // of one value
  Op shape = kOpInt32;  // of the field: `op` for a singular scalar, kOpMessage for anything holding a table
  bool repeated = false;
  bool packed = false;    // written packed
  bool packable = false;  // a repeated scalar number: read in either form
  bool map = false;
  bool presence = false;       // explicit presence: written even when it holds the default
  bool required = false;       // proto2 required
  bool closed_enum = false;    // an enum of a proto2 file: unknown numbers are not values
  bool table_default = false;  // gets a value in the type's defaults table
  int oneof = -1;              // index in Message::oneofs
  int sub = -1;                // message plan of a message, group or map entry
  int enum_index = -1;         // enum plan of an enum field
  int rep_index = -1;          // index among the message's repeated and map fields
  uint32_t key = 0;            // keys index of the name
  uint32_t tag = 0;            // number << 3 | wire type, as written (packed: length-delimited)
  uint8_t tag_bytes[5] = {};
  uint8_t tag_len = 0;
  Default def;
  std::string name;
  std::string full_name;  // "pkg.Msg.name", for messages
};

struct Oneof {
  uint32_t key = 0;
  std::vector<int> members;  // field indexes, in declaration order
};

struct Message {
  std::string dotted;  // ".pkg.Msg"
  uint32_t type_key = 0;
  bool proto3 = false;
  bool map_entry = false;
  bool needs_check = false;      // it or a message it holds has a required field
  bool tracks_presence = false;  // the check pass follows which fields occur (required, sub-messages)
  std::vector<Field> fields;     // by number
  std::vector<Oneof> oneofs;
  std::vector<int> required;       // field indexes, declaration order
  std::vector<int> defaults;       // fields with a table default, declaration order
  std::vector<int> singular_subs;  // message fields outside oneofs (decode_default_message)
  std::vector<int> repeated;       // repeated and map fields, by rep_index
  std::vector<int> by_number;      // number -> field index or -1, when the numbers are dense enough

  // The field of `number`, or nullptr.
  const Field* Find(uint32_t number) const {
    if (number < by_number.size()) {
      int i = by_number[number];
      return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
    }
    if (!by_number.empty() || fields.empty()) return nullptr;
    return FindSlow(number);
  }
  const Field* FindSlow(uint32_t number) const;
};

struct EnumValue {
  int32_t number = 0;
  uint32_t key = 0;  // keys index of the name
};

struct Enum {
  std::string dotted;
  std::vector<EnumValue> by_number;  // sorted by number; the first value declared for each number
  std::unordered_map<std::string, int32_t> by_name;
  // The value declared first for `number`, or nullptr.
  const EnumValue* Find(int32_t number) const;
};

class Plan {
 public:
  // Compiles every message type of `files` (nested ones too) and every type their fields use.
  void Compile(const std::vector<const google::protobuf::FileDescriptor*>& files);

  // The plan index of a compiled message type, or -1.
  int MessageIndex(const google::protobuf::Descriptor* d) const;

  std::vector<Message> messages;
  std::vector<Enum> enums;
  std::vector<std::string> keys;  // index 0 unused: Lua tables count from 1

 private:
  int CompileMessage(const google::protobuf::Descriptor* d);
  int CompileEnum(const google::protobuf::EnumDescriptor* e);
  Field CompileField(const google::protobuf::FieldDescriptor* f);
  uint32_t Key(const std::string& text);

  std::map<const google::protobuf::Descriptor*, int> message_index_;
  std::map<const google::protobuf::EnumDescriptor*, int> enum_index_;
  std::unordered_map<std::string, uint32_t> key_index_;
};

}  // namespace pbplan
