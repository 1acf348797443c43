/*
 * Turns protobuf descriptors into flat tables linked by index rather than by pointer. Compile
 * walks the given files and hands each type to CompileMessage or CompileEnum; CompileMessage and
 * CompileField call each other, so a type used by a field is compiled on first sight. Maps keyed
 * by descriptor address make a second visit return the existing index. Indexes are used because
 * the vectors keep growing, and moving their elements, while compilation runs. The lookups by
 * number depend on the sort order set up here.
 */
#include "pb_plan.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>

namespace pbplan {

namespace gp = google::protobuf;

// Covers one value only; CompileField switches the written tag to length-delimited when a repeated
// field is packed.
Wire WireOf(Type t) {
  switch (t) {
    case kDouble:
    case kFixed64:
    case kSFixed64:
      return kFixed64Wire;
    case kFloat:
    case kFixed32:
    case kSFixed32:
      return kFixed32Wire;
    case kString:
    case kBytes:
    case kMessage:
      return kLengthDelimited;
    case kGroup:
      return kStartGroup;
    // The plain and zigzag integers, bool and enum all land here.
    default:
      return kVarint;
  }
}

namespace {

Op OpOf(Type t) {
  switch (t) {
    case kInt32:
      return kOpInt32;
    case kUInt32:
      return kOpUInt32;
    case kSInt32:
      return kOpSInt32;
    case kInt64:
      return kOpInt64;
    case kUInt64:
      return kOpUInt64;
    case kSInt64:
      return kOpSInt64;
    case kFixed32:
      return kOpFixed32;
    case kSFixed32:
      return kOpSFixed32;
    case kFixed64:
      return kOpFixed64;
    case kSFixed64:
      return kOpSFixed64;
    case kBool:
      return kOpBool;
    case kFloat:
      return kOpFloat;
    case kDouble:
      return kOpDouble;
    case kEnum:
      return kOpEnum;
    case kString:
    case kBytes:
      return kOpString;
    // Messages and groups; WireOf is what tells the two apart.
    default:
      return kOpMessage;
  }
}

}  // namespace

// Find comes here only when the numbers were too sparse for by_number. The search needs fields
// sorted by number, as CompileMessage leaves them.
const Field* Message::FindSlow(uint32_t number) const {
  auto it = std::lower_bound(fields.begin(), fields.end(), number,
                             [](const Field& f, uint32_t n) { return f.number < n; });
  // lower_bound may stop at the next higher number: with fields 1 and 1000, looking up 5 lands on
  // 1000, so equality must be tested.
  return it != fields.end() && it->number == number ? &*it : nullptr;
}

const EnumValue* Enum::Find(int32_t number) const {
  auto it = std::lower_bound(by_number.begin(), by_number.end(), number,
                             [](const EnumValue& v, int32_t n) { return v.number < n; });
  return it != by_number.end() && it->number == number ? &*it : nullptr;
}

// Expects a Plan not compiled before, since the index maps are not cleared here.
void Plan::Compile(const std::vector<const gp::FileDescriptor*>& files) {
  // Fills slot 0, so the first name gets index 1.
  keys.assign(1, std::string());
  std::vector<const gp::Descriptor*> pending;
  for (const gp::FileDescriptor* file : files) {
    for (int i = 0; i < file->message_type_count(); ++i) pending.push_back(file->message_type(i));
    for (int i = 0; i < file->enum_type_count(); ++i) CompileEnum(file->enum_type(i));
  }
  while (!pending.empty()) {
    const gp::Descriptor* d = pending.back();
    pending.pop_back();
    CompileMessage(d);
    // Nested types are queued even if the message was already compiled through a field, because a
    // nested type need not be used by any field.
    for (int i = 0; i < d->nested_type_count(); ++i) pending.push_back(d->nested_type(i));
    for (int i = 0; i < d->enum_type_count(); ++i) CompileEnum(d->enum_type(i));
  }
  // A type needs the required-field check when it, or any type it holds, has a required field. Types
  // may hold themselves, so this goes round until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (Message& m : messages) {
      if (m.needs_check) continue;
      for (const Field& f : m.fields) {
        // If A holds B, B holds C and only C has a required field, with the plans in that order,
        // the first round marks B, the second A, and the third changes nothing. Flags only go from
        // false to true, so the loop ends.
        if (f.sub >= 0 && messages[static_cast<size_t>(f.sub)].needs_check) {
          m.needs_check = changed = true;
          break;
        }
      }
    }
  }
}

// Matches by descriptor address, so a type of the same name from another pool gives -1.
int Plan::MessageIndex(const gp::Descriptor* d) const {
  auto it = message_index_.find(d);
  return it == message_index_.end() ? -1 : it->second;
}

uint32_t Plan::Key(const std::string& text) {
  // The size before the push is the index the new name will have; for a known name emplace leaves
  // the stored index alone.
  auto [it, fresh] = key_index_.emplace(text, static_cast<uint32_t>(keys.size()));
  if (fresh) keys.push_back(text);
  return it->second;
}

int Plan::CompileEnum(const gp::EnumDescriptor* e) {
  auto it = enum_index_.find(e);
  if (it != enum_index_.end()) return it->second;
  Enum out;
  out.dotted = "." + e->full_name();
  for (int i = 0; i < e->value_count(); ++i) {
    const gp::EnumValueDescriptor* v = e->value(i);
    // Every alias stays here: with A = 0 and B = 0 both names map to 0, while by_number ends up
    // with A alone.
    out.by_name.emplace(v->name(), v->number());
    out.by_number.push_back({v->number(), Key(v->name())});
  }
  // Stable: of values sharing a number (aliases) the first declared stays first.
  std::stable_sort(out.by_number.begin(), out.by_number.end(),
                   [](const EnumValue& a, const EnumValue& b) { return a.number < b.number; });
  // unique drops only neighbours that are equal, so it relies on the sort above.
  out.by_number.erase(
      std::unique(out.by_number.begin(), out.by_number.end(),
                  [](const EnumValue& a, const EnumValue& b) { return a.number == b.number; }),
      out.by_number.end());
  int index = static_cast<int>(enums.size());
  enum_index_.emplace(e, index);
  enums.push_back(std::move(out));
  return index;
}

Field Plan::CompileField(const gp::FieldDescriptor* f) {
  Field out;
  out.number = static_cast<uint32_t>(f->number());
  out.type = static_cast<Type>(f->type());
  out.wire = WireOf(out.type);
  out.op = OpOf(out.type);
  out.repeated = f->is_repeated();
  out.map = f->is_map();
  out.packed = f->is_packed();
  out.packable = out.repeated && out.wire != kLengthDelimited && out.wire != kStartGroup;
  out.presence = f->has_presence();
  out.required = f->is_required();
  out.name = f->name();
  out.full_name = f->full_name();
  out.key = Key(f->name());
  bool proto3 = f->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3;
  if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) {
    // May add to messages, so a reference into that vector must not be held across this call.
    out.sub = CompileMessage(f->message_type());
  } else if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_ENUM) {
    out.enum_index = CompileEnum(f->enum_type());
    out.closed_enum = !proto3;
  }
  // Singular non-message fields without presence of their own: in proto3 neither optional nor in a
  // oneof; in proto2 every such field outside a oneof.
  out.table_default =
      !out.repeated && out.sub < 0 && f->real_containing_oneof() == nullptr && !(proto3 && f->has_presence());
  switch (f->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
      out.def.i = f->default_value_int32();
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
      out.def.i = f->default_value_uint32();
      break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
      out.def.i = f->default_value_int64();
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
      // Same bits, other sign: the largest uint64 is stored as -1.
      out.def.i = static_cast<int64_t>(f->default_value_uint64());
      break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
      out.def.d = f->default_value_double();
      break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
      out.def.d = f->default_value_float();
      break;
    case gp::FieldDescriptor::CPPTYPE_BOOL:
      out.def.i = f->default_value_bool() ? 1 : 0;
      break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
      out.def.i = f->default_value_enum()->number();
      break;
    case gp::FieldDescriptor::CPPTYPE_STRING:
      out.def.s = f->default_value_string();
      break;
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
  // A repeated int32 has op kOpInt32 but shape kOpMessage.
  out.shape = out.repeated || out.sub >= 0 ? kOpMessage : out.op;
  Wire wire = out.packed ? kLengthDelimited : out.wire;
  out.tag = out.number << 3 | wire;
  // Writes the tag as a varint, low seven bits first. Field 16 as an unpacked int32 has tag 128,
  // giving bytes 0x80 0x01; packed, the tag is 130, giving 0x82 0x01. Field numbers stay below
  // 2^29, so five bytes are enough.
  for (uint32_t v = out.tag;; v >>= 7) {
    if (v < 0x80) {
      out.tag_bytes[out.tag_len++] = static_cast<uint8_t>(v);
      break;
    }
    out.tag_bytes[out.tag_len++] = static_cast<uint8_t>(v | 0x80);
  }
  return out;
}

int Plan::CompileMessage(const gp::Descriptor* d) {
  auto it = message_index_.find(d);
  if (it != message_index_.end()) return it->second;
  // The slot is taken first, so a type that holds itself finds its own index.
  int index = static_cast<int>(messages.size());
  message_index_.emplace(d, index);
  messages.emplace_back();

  // Built in a local because CompileField can grow messages; until the final move, the slot holds
  // only an empty plan.
  Message m;
  m.dotted = "." + d->full_name();
  m.type_key = Key(m.dotted);
  m.proto3 = d->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3;
  m.map_entry = d->options().map_entry();
  std::vector<const gp::FieldDescriptor*> by_declaration;
  for (int i = 0; i < d->field_count(); ++i) by_declaration.push_back(d->field(i));
  std::vector<const gp::FieldDescriptor*> sorted = by_declaration;
  std::sort(sorted.begin(), sorted.end(), [](const gp::FieldDescriptor* a, const gp::FieldDescriptor* b) {
    return a->number() < b->number();
  });
  // Leads from a descriptor to its place in m.fields, which is in number order, for the loops that
  // run in declaration order.
  std::map<const gp::FieldDescriptor*, int> position;
  for (const gp::FieldDescriptor* f : sorted) {
    position[f] = static_cast<int>(m.fields.size());
    m.fields.push_back(CompileField(f));
  }
  // Real oneofs come before the synthetic ones of proto3 optional fields, so counting to this
  // limit skips the latter.
  for (int i = 0; i < d->real_oneof_decl_count(); ++i) {
    const gp::OneofDescriptor* o = d->oneof_decl(i);
    Oneof out;
    out.key = Key(o->name());
    for (int k = 0; k < o->field_count(); ++k) {
      int at = position[o->field(k)];
      // The size before the push below is this oneof's own index.
      m.fields[static_cast<size_t>(at)].oneof = static_cast<int>(m.oneofs.size());
      out.members.push_back(at);
    }
    m.oneofs.push_back(std::move(out));
  }
  for (const gp::FieldDescriptor* f : by_declaration) {
    int at = position[f];
    Field& field = m.fields[static_cast<size_t>(at)];
    if (field.required) m.required.push_back(at);
    if (field.table_default) m.defaults.push_back(at);
    // Reads field.oneof, so the oneof loop must have run first.
    if (!field.repeated && field.sub >= 0 && field.oneof < 0) m.singular_subs.push_back(at);
  }
  for (size_t i = 0; i < m.fields.size(); ++i) {
    Field& field = m.fields[i];
    if (!field.repeated) continue;
    // The two lists are inverses: m.repeated[field.rep_index] is the index of the field.
    field.rep_index = static_cast<int>(m.repeated.size());
    m.repeated.push_back(static_cast<int>(i));
  }
  // Looks at the type's own fields only; Compile spreads the flag to the types that hold it.
  m.needs_check = !m.required.empty();
  for (const Field& field : m.fields)
    if (!field.repeated && field.sub >= 0) m.tracks_presence = true;
  if (!m.required.empty()) m.tracks_presence = true;
  uint32_t max_number = m.fields.empty() ? 0 : m.fields.back().number;
  // Bounds the table's size. A largest number of 255 always gets one; 100 fields reaching 399 get
  // 400 slots, but reaching 400 they get none and Find falls back to the search. An empty message
  // gets a single -1 slot.
  if (max_number < 256 || max_number < 4 * m.fields.size()) {
    m.by_number.assign(max_number + 1, -1);
    for (size_t i = 0; i < m.fields.size(); ++i) m.by_number[m.fields[i].number] = static_cast<int>(i);
  }
  // Indexed afresh, as the vector may have moved since the slot was taken.
  messages[static_cast<size_t>(index)] = std::move(m);
  return index;
}

}  // namespace pbplan
