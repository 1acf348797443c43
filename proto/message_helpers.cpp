#include "proto/message_helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/json_util.h>

namespace zuvanti::tessel::proto {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

// The library's own limit on nesting, so that hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 100;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// ---- canonical encoding (equality and hash) ---------------------------------

void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutFixed32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutFixed64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::string& out, int number, int wire_type) {
  PutVarint(out, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire_type));
}

void PutLengthDelimited(std::string& out, int number, std::string_view bytes) {
  PutTag(out, number, 2);
  PutVarint(out, bytes.size());
  out.append(bytes);
}

// Unknown fields sorted by number and wire type; the order within one number
// and wire type is kept, as it is what a reader of that field would see.
void SortUnknown(UnknownFieldSet& set) {
  std::vector<int> order(static_cast<std::size_t>(set.field_count()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const UnknownField& fa = set.field(a);
    const UnknownField& fb = set.field(b);
    if (fa.number() != fb.number()) return fa.number() < fb.number();
    return fa.type() < fb.type();
  });
  UnknownFieldSet sorted;
  for (int i : order) {
    sorted.AddField(set.field(i));
  }
  for (int i = 0; i < sorted.field_count(); ++i) {
    if (sorted.field(i).type() == UnknownField::TYPE_GROUP)
      SortUnknown(*sorted.mutable_field(i)->mutable_group());
  }
  set.Swap(&sorted);
}

void AppendCanonical(const Message& message, std::string& out);

void AppendValue(const Message& m, const Reflection& r, const FieldDescriptor& f, int index,
                 std::string& out) {
  const bool rep = f.is_repeated();
  const int n = f.number();
  switch (f.type()) {
    case FieldDescriptor::TYPE_INT32:
      PutTag(out, n, 0);
      PutVarint(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(
                         rep ? r.GetRepeatedInt32(m, &f, index) : r.GetInt32(m, &f))));
      break;
    case FieldDescriptor::TYPE_SINT32: {
      const std::int32_t v = rep ? r.GetRepeatedInt32(m, &f, index) : r.GetInt32(m, &f);
      PutTag(out, n, 0);
      PutVarint(out, (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
      break;
    }
    case FieldDescriptor::TYPE_SFIXED32:
      PutTag(out, n, 5);
      PutFixed32(out, static_cast<std::uint32_t>(rep ? r.GetRepeatedInt32(m, &f, index) : r.GetInt32(m, &f)));
      break;
    case FieldDescriptor::TYPE_INT64:
      PutTag(out, n, 0);
      PutVarint(out, static_cast<std::uint64_t>(rep ? r.GetRepeatedInt64(m, &f, index) : r.GetInt64(m, &f)));
      break;
    case FieldDescriptor::TYPE_SINT64: {
      const std::int64_t v = rep ? r.GetRepeatedInt64(m, &f, index) : r.GetInt64(m, &f);
      PutTag(out, n, 0);
      PutVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
      break;
    }
    case FieldDescriptor::TYPE_SFIXED64:
      PutTag(out, n, 1);
      PutFixed64(out, static_cast<std::uint64_t>(rep ? r.GetRepeatedInt64(m, &f, index) : r.GetInt64(m, &f)));
      break;
    case FieldDescriptor::TYPE_UINT32:
      PutTag(out, n, 0);
      PutVarint(out, rep ? r.GetRepeatedUInt32(m, &f, index) : r.GetUInt32(m, &f));
      break;
    case FieldDescriptor::TYPE_FIXED32:
      PutTag(out, n, 5);
      PutFixed32(out, rep ? r.GetRepeatedUInt32(m, &f, index) : r.GetUInt32(m, &f));
      break;
    case FieldDescriptor::TYPE_UINT64:
      PutTag(out, n, 0);
      PutVarint(out, rep ? r.GetRepeatedUInt64(m, &f, index) : r.GetUInt64(m, &f));
      break;
    case FieldDescriptor::TYPE_FIXED64:
      PutTag(out, n, 1);
      PutFixed64(out, rep ? r.GetRepeatedUInt64(m, &f, index) : r.GetUInt64(m, &f));
      break;
    case FieldDescriptor::TYPE_DOUBLE: {
      const double v = rep ? r.GetRepeatedDouble(m, &f, index) : r.GetDouble(m, &f);
      std::uint64_t bits = 0;
      static_assert(sizeof bits == sizeof v);
      std::memcpy(&bits, &v, sizeof v);
      PutTag(out, n, 1);
      PutFixed64(out, bits);
      break;
    }
    case FieldDescriptor::TYPE_FLOAT: {
      const float v = rep ? r.GetRepeatedFloat(m, &f, index) : r.GetFloat(m, &f);
      std::uint32_t bits = 0;
      static_assert(sizeof bits == sizeof v);
      std::memcpy(&bits, &v, sizeof v);
      PutTag(out, n, 5);
      PutFixed32(out, bits);
      break;
    }
    case FieldDescriptor::TYPE_BOOL:
      PutTag(out, n, 0);
      PutVarint(out, (rep ? r.GetRepeatedBool(m, &f, index) : r.GetBool(m, &f)) ? 1 : 0);
      break;
    case FieldDescriptor::TYPE_ENUM:
      PutTag(out, n, 0);
      PutVarint(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(
                         rep ? r.GetRepeatedEnumValue(m, &f, index) : r.GetEnumValue(m, &f))));
      break;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES: {
      std::string scratch;
      const std::string& v =
          rep ? r.GetRepeatedStringReference(m, &f, index, &scratch) : r.GetStringReference(m, &f, &scratch);
      PutLengthDelimited(out, n, v);
      break;
    }
    case FieldDescriptor::TYPE_MESSAGE: {
      std::string nested;
      AppendCanonical(rep ? r.GetRepeatedMessage(m, &f, index) : r.GetMessage(m, &f), nested);
      PutLengthDelimited(out, n, nested);
      break;
    }
    case FieldDescriptor::TYPE_GROUP: {
      PutTag(out, n, 3);
      AppendCanonical(rep ? r.GetRepeatedMessage(m, &f, index) : r.GetMessage(m, &f), out);
      PutTag(out, n, 4);
      break;
    }
  }
}

// The wire encoding with declared fields in number order and unknown fields
// sorted (SortUnknown), at every level. Two messages of one type are equal
// exactly when these bytes are.
void AppendCanonical(const Message& message, std::string& out) {
  const Reflection& r = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  r.ListFields(message, &fields);  // set fields only, in field-number order
  for (const FieldDescriptor* f : fields) {
    if (f->is_repeated()) {
      const int size = r.FieldSize(message, f);
      for (int i = 0; i < size; ++i) AppendValue(message, r, *f, i, out);
    } else {
      AppendValue(message, r, *f, -1, out);
    }
  }
  const UnknownFieldSet& unknown = r.GetUnknownFields(message);
  if (unknown.empty()) return;
  UnknownFieldSet sorted;
  sorted.MergeFrom(unknown);
  SortUnknown(sorted);
  std::string bytes;
  sorted.SerializeToString(&bytes);  // replaces its argument, so append by hand
  out.append(bytes);
}

std::string Canonical(const Message& message) {
  std::string out;
  AppendCanonical(message, out);
  return out;
}

// ---- UTF-8 repair of string fields ------------------------------------------

bool HasBadText(const Message& m, int depth) {
  if (depth > kMaxDepth) return false;
  const Reflection& r = *m.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  r.ListFields(m, &fields);
  std::string scratch;
  std::string unused;
  for (const FieldDescriptor* f : fields) {
    const int count = f->is_repeated() ? r.FieldSize(m, f) : 1;
    for (int i = 0; i < count; ++i) {
      if (f->type() == FieldDescriptor::TYPE_STRING) {
        const std::string& v = f->is_repeated() ? r.GetRepeatedStringReference(m, f, i, &scratch)
                                                : r.GetStringReference(m, f, &scratch);
        if (RepairUtf8(v, unused)) return true;
      } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        if (HasBadText(f->is_repeated() ? r.GetRepeatedMessage(m, f, i) : r.GetMessage(m, f), depth + 1))
          return true;
      }
    }
  }
  return false;
}

void RepairText(Message& m, int depth) {
  if (depth > kMaxDepth) return;
  const Reflection& r = *m.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  r.ListFields(m, &fields);
  std::string scratch;
  std::string repaired;
  for (const FieldDescriptor* f : fields) {
    const int count = f->is_repeated() ? r.FieldSize(m, f) : 1;
    for (int i = 0; i < count; ++i) {
      if (f->type() == FieldDescriptor::TYPE_STRING) {
        const std::string& v = f->is_repeated() ? r.GetRepeatedStringReference(m, f, i, &scratch)
                                                : r.GetStringReference(m, f, &scratch);
        if (!RepairUtf8(v, repaired)) continue;
        if (f->is_repeated()) {
          r.SetRepeatedString(&m, f, i, repaired);
        } else {
          r.SetString(&m, f, repaired);
        }
      } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        RepairText(f->is_repeated() ? *r.MutableRepeatedMessage(&m, f, i) : *r.MutableMessage(&m, f),
                   depth + 1);
      }
    }
  }
}

// Rewrites the wire bytes of a message of type `type` so that every declared
// string field holds valid UTF-8, leaving everything else as it stands.
// Returns false when the bytes do not even split into fields; sets `changed`
// when something was replaced.
bool RepairWire(const Descriptor& type, std::string_view bytes, std::string& out, bool& changed, int depth) {
  if (depth > kMaxDepth) return false;
  UnknownFieldSet fields;
  if (!fields.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return false;
  bool here = false;
  for (int i = 0; i < fields.field_count(); ++i) {
    UnknownField& field = *fields.mutable_field(i);
    if (field.type() != UnknownField::TYPE_LENGTH_DELIMITED) continue;
    const FieldDescriptor* declared = type.FindFieldByNumber(field.number());
    if (declared == nullptr) continue;
    std::string replaced;
    if (declared->type() == FieldDescriptor::TYPE_STRING) {
      if (RepairUtf8(field.length_delimited(), replaced)) {
        *field.mutable_length_delimited() = std::move(replaced);
        here = true;
      }
    } else if (declared->type() == FieldDescriptor::TYPE_MESSAGE) {
      bool nested_changed = false;
      if (!RepairWire(*declared->message_type(), field.length_delimited(), replaced, nested_changed,
                      depth + 1)) {
        return false;
      }
      if (nested_changed) {
        *field.mutable_length_delimited() = std::move(replaced);
        here = true;
      }
    }
  }
  if (here) {
    out.clear();
    fields.SerializeToString(&out);
    changed = true;
  }
  return true;
}

bool StrictParse(std::string_view bytes, Message& out) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;  // the library's limit
  return out.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

[[noreturn]] void Fail(std::string_view bytes, Message& out) {
  out.Clear();
  throw ProtocolError("cannot decode " + std::string(out.GetDescriptor()->full_name()) + " from " +
                      std::to_string(bytes.size()) + " bytes: not a valid encoding");
}

}  // namespace

bool RepairUtf8(std::string_view text, std::string& repaired) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Length of the sequence at `at`: the whole sequence when it is well formed,
  // else its maximal ill-formed subpart (the lead byte and the continuation
  // bytes that could still have completed it), at least one byte.
  auto measure = [&](std::size_t at, bool& well_formed) -> std::size_t {
    const unsigned char b = s[at];
    well_formed = true;
    if (b < 0x80) return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;  // no overlong forms
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;  // no overlong forms
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      well_formed = false;
      return 1;
    }
    std::size_t k = 1;
    for (; k < len && at + k < n; ++k) {
      const unsigned char c = s[at + k];
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
    }
    well_formed = k == len;
    return k;
  };

  std::size_t i = 0;
  bool well_formed = true;
  while (i < n) {
    const std::size_t len = measure(i, well_formed);
    if (!well_formed) break;
    i += len;
  }
  if (i >= n) return false;  // valid: nothing copied

  repaired.assign(text.substr(0, i));
  while (i < n) {
    const std::size_t len = measure(i, well_formed);
    if (well_formed) {
      repaired.append(text.substr(i, len));
    } else {
      repaired.append(kReplacement);
    }
    i += len;
  }
  return true;
}

bool Equals(const Message& a, const Message& b) {
  if (&a == &b) return true;
  if (a.GetDescriptor() != b.GetDescriptor()) return false;
  return Canonical(a) == Canonical(b);
}

std::size_t GetHashCode(const Message& message) {
  const std::size_t type_hash = std::hash<std::string_view>{}(message.GetDescriptor()->full_name());
  return type_hash ^
         (std::hash<std::string>{}(Canonical(message)) + 0x9E3779B97F4A7C15ULL + (type_hash << 6));
}

std::string ToString(const Message& message) {
  google::protobuf::util::JsonPrintOptions options;  // compact, defaults left out, JSON names
  std::string out;
  const Message* source = &message;
  std::unique_ptr<Message> repaired;
  if (HasBadText(message, 0)) {
    repaired.reset(message.New());
    repaired->CopyFrom(message);
    RepairText(*repaired, 0);
    source = repaired.get();
  }
  const auto status = google::protobuf::util::MessageToJsonString(*source, &out, options);
  if (!status.ok()) {
    return "{\"error\":\"cannot write " + std::string(message.GetDescriptor()->full_name()) + " as JSON\"}";
  }
  return out;
}

void ParseInto(std::string_view bytes, Message& out) {
  // The library reads at most 2 GiB; so does the repair below.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) Fail(bytes, out);
  bool ok = false;
  {
    // The library logs an error of its own when it meets bad UTF-8; this
    // function accepts such text instead, so that line would mislead.
    google::protobuf::LogSilencer quiet;
    ok = StrictParse(bytes, out);
  }
  if (ok) return;
  std::string repaired;
  bool changed = false;
  if (RepairWire(*out.GetDescriptor(), bytes, repaired, changed, 0) && changed &&
      StrictParse(repaired, out)) {
    return;
  }
  Fail(bytes, out);
}

}  // namespace zuvanti::tessel::proto
