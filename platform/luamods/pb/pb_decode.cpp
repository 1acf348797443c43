// pb.decode: wire bytes straight to Lua tables.
//
// Commonly one pass builds the tables while it checks the bytes: a failure leaves only garbage tables
// nobody holds. When a failure could be seen (a hook runs, a given table is filled) or required fields
// must be checked, a first pass checks the bytes (structure, nesting depth, required fields) without
// touching Lua, and the second builds. A singular sub-message that occurs more than once is merged, as
// libprotobuf merges it: such (rare) input is first rewritten with each one merged into one occurrence.
#include <cstring>
#include <optional>

#include "pb_codec.h"

namespace pbcodec {

using pbplan::Field;
using pbplan::Message;
using pbwire::Error;

namespace {

constexpr uint64_t kMaxFieldNumber = (uint64_t{1} << 29) - 1;

// The one- and two-byte cases inline, the rest by the general reader.
[[gnu::always_inline]] inline bool Varint(const uint8_t*& p, const uint8_t* end, uint64_t* out) {
  if (p < end && *p < 0x80) {
    *out = *p++;
    return true;
  }
  if (end - p >= 2 && p[1] < 0x80) {
    *out = (p[0] & 0x7fu) | static_cast<uint64_t>(p[1]) << 7;
    p += 2;
    return true;
  }
  return pbwire::ReadVarint(p, end, out);
}

inline bool Accepts(const Field& f, uint32_t wire) {
  return wire == f.wire || (f.packable && wire == pbplan::kLengthDelimited);
}

inline bool IsMessage(const Field& f) {
  return f.sub >= 0;
}

uint64_t Little(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void AppendVarint(std::string* out, uint64_t v) {
  while (v >= 0x80) {
    out->push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<char>(v));
}

const uint8_t* SkipGroup(uint64_t number, const uint8_t* p, const uint8_t* end, int depth,
                         const uint8_t** end_tag);

// Skips the value of an unknown or unwanted field; nullptr when malformed.
const uint8_t* SkipValue(uint32_t wire, uint64_t number, const uint8_t* p, const uint8_t* end, int depth) {
  uint64_t v = 0;
  switch (wire) {
    case pbplan::kVarint:
      return Varint(p, end, &v) ? p : nullptr;
    case pbplan::kFixed64Wire:
      return end - p >= 8 ? p + 8 : nullptr;
    case pbplan::kFixed32Wire:
      return end - p >= 4 ? p + 4 : nullptr;
    case pbplan::kLengthDelimited:
      if (!Varint(p, end, &v) || v > static_cast<uint64_t>(end - p)) return nullptr;
      return p + v;
    case pbplan::kStartGroup:
      return SkipGroup(number, p, end, depth + 1, nullptr);
    default:
      return nullptr;
  }
}

// Skips a group's fields and its end tag (whose start goes to *end_tag); nullptr when malformed.
const uint8_t* SkipGroup(uint64_t number, const uint8_t* p, const uint8_t* end, int depth,
                         const uint8_t** end_tag) {
  if (depth > kMaxDepth) return nullptr;
  while (p < end) {
    const uint8_t* at = p;
    uint64_t tag = 0;
    if (!Varint(p, end, &tag) || (tag >> 3) == 0) return nullptr;
    auto wire = static_cast<uint32_t>(tag & 7);
    if (wire == pbplan::kEndGroup) {
      if ((tag >> 3) != number) return nullptr;
      if (end_tag != nullptr) *end_tag = at;
      return p;
    }
    p = SkipValue(wire, tag >> 3, p, end, depth);
    if (p == nullptr) return nullptr;
  }
  return nullptr;
}

// Whether every element of a packed run is whole.
bool PackedWhole(const Field& f, const uint8_t* p, const uint8_t* end) {
  size_t n = static_cast<size_t>(end - p);
  if (f.wire == pbplan::kFixed32Wire) return n % 4 == 0;
  if (f.wire == pbplan::kFixed64Wire) return n % 8 == 0;
  uint64_t v = 0;
  while (p < end)
    if (!Varint(p, end, &v)) return false;
  return true;
}

size_t PackedCount(const Field& f, const uint8_t* p, const uint8_t* end) {
  size_t n = static_cast<size_t>(end - p);
  if (f.wire == pbplan::kFixed32Wire) return n / 4;
  if (f.wire == pbplan::kFixed64Wire) return n / 8;
  size_t count = 0;
  for (; p < end; ++p) count += *p < 0x80;
  return count;
}

// Records of `tag` in a row from p (a record start): the size an array starts with (the records of a
// repeated field come one after another as a rule).
int CountRun(uint64_t tag, const uint8_t* p, const uint8_t* end) {
  int count = 0;
  while (p < end) {
    uint64_t t = 0;
    if (!Varint(p, end, &t) || t != tag) break;
    ++count;
    p = SkipValue(static_cast<uint32_t>(t & 7), t >> 3, p, end, 0);
    if (p == nullptr) break;
  }
  return count;
}

// Presence bits, array slots and counts, and oneof members of one message being read, kept in the
// workspace's frame stack.
class Frame {
 public:
  Frame(FrameStack& pool, size_t fields, size_t repeated, size_t oneofs)
      : pool_(pool), words_((fields + 31) / 32), repeated_(repeated) {
    base_ = pool.Push(words_ + 2 * repeated + oneofs);
  }
  ~Frame() { pool_.Pop(base_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  bool Has(size_t field) const { return pool_[base_ + field / 32] >> (field % 32) & 1; }
  void Mark(size_t field) { pool_[base_ + field / 32] |= 1u << (field % 32); }
  void Unmark(size_t field) { pool_[base_ + field / 32] &= ~(1u << (field % 32)); }
  uint32_t& Slot(size_t rep) { return pool_[base_ + words_ + 2 * rep]; }
  uint32_t& Count(size_t rep) { return pool_[base_ + words_ + 2 * rep + 1]; }
  uint32_t& Member(size_t oneof) { return pool_[base_ + words_ + 2 * repeated_ + oneof]; }

 private:
  FrameStack& pool_;
  size_t base_ = 0;
  size_t words_;
  size_t repeated_;
};

// One scalar as read from the wire.
struct Scalar {
  uint64_t bits = 0;
  const char* s = nullptr;
  size_t len = 0;
};

[[gnu::always_inline]] inline bool ReadScalar(uint32_t wire, const uint8_t*& p, const uint8_t* end,
                                              Scalar* s) {
  switch (wire) {
    case pbplan::kVarint:
      return Varint(p, end, &s->bits);
    case pbplan::kFixed64Wire:
      if (end - p < 8) return false;
      s->bits = Little(p, 8);
      p += 8;
      return true;
    case pbplan::kFixed32Wire:
      if (end - p < 4) return false;
      s->bits = Little(p, 4);
      p += 4;
      return true;
    case pbplan::kLengthDelimited: {
      uint64_t len = 0;
      if (!Varint(p, end, &len) || len > static_cast<uint64_t>(end - p)) return false;
      s->s = reinterpret_cast<const char*>(p);
      s->len = static_cast<size_t>(len);
      p += len;
      return true;
    }
    default:
      return false;
  }
}

// The zero a field without presence of its own does not hold as a value (libprotobuf's has-check).
bool IsZero(const Field& f, const Scalar& s) {
  switch (f.type) {
    case pbplan::kString:
    case pbplan::kBytes:
      return s.len == 0;
    case pbplan::kDouble:
    case pbplan::kInt64:
    case pbplan::kUInt64:
    case pbplan::kFixed64:
    case pbplan::kSFixed64:
    case pbplan::kSInt64:
    case pbplan::kBool:
      return s.bits == 0;
    default:  // 32-bit values keep their low 32 bits
      return static_cast<uint32_t>(s.bits) == 0;
  }
}

struct ScanResult {
  bool merge = false;    // a singular sub-message occurs more than once somewhere
  bool missing = false;  // a required field is missing somewhere
  bool too_deep = false;
};

class Decoder {
 public:
  Decoder(lua_State* L, State* st, int state_idx, const pbplan::Plan& plan, int keys, Workspace& ws)
      : L(L), st_(st), state_idx_(state_idx), plan_(plan), keys_(keys), ws_(ws), o_(st->opts) {}

  void Run(const Message& m, std::string_view data, bool fresh) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const uint8_t* end = p + data.size();
    int t = lua_gettop(L);
    if (fresh && !o_.hooks && !m.needs_check) {
      if (Fill(m, p, end, 0, 0, true) == end && failure_ == Failure::kNone) return;
      if (failure_ == Failure::kTooDeep) TooDeep(m);
      if (failure_ != Failure::kMerge) Malformed(m, data.size());
      // Start again on the checked road with a new table.
      lua_settop(L, t - 1);
      lua_createtable(L, 0, TableHint(m));
      failure_ = Failure::kNone;
    }
    ScanResult scan;
    const uint8_t* stop = Scan(m, p, end, 0, 0, scan);
    if (scan.too_deep) TooDeep(m);
    if (stop != end) Malformed(m, data.size());
    std::string merged;
    if (scan.merge) {
      Canon(m, p, end, 0, &merged);
      p = reinterpret_cast<const uint8_t*>(merged.data());
      end = p + merged.size();
      scan = ScanResult();
      if (Scan(m, p, end, 0, 0, scan) != end) Malformed(m, data.size());
    }
    if (scan.missing) {
      std::vector<std::string> names;
      Explain(m, p, end, "", &names);
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
      throw Error("decode '" + m.dotted + "': missing required field(s): " + list);
    }
    if (Fill(m, p, end, 0, 0, fresh) != end) Malformed(m, data.size());
  }

 private:
  [[noreturn]] static void Malformed(const Message& m, size_t size) {
    throw Error("decode '" + m.dotted + "': malformed or truncated data (" + std::to_string(size) +
                " bytes)");
  }

  [[noreturn]] static void TooDeep(const Message& m) {
    throw Error("decode '" + m.dotted + "': message nested deeper than 100 levels");
  }

  // Why the building pass stopped short. kMerge: a singular sub-message occurs again, which the
  // checked road merges.
  enum class Failure { kNone, kMalformed, kTooDeep, kMerge };

  const uint8_t* Fail(Failure why) {
    if (failure_ == Failure::kNone) failure_ = why;
    return nullptr;
  }

  const Message& Sub(const Field& f) const { return plan_.messages[static_cast<size_t>(f.sub)]; }

  bool KnownEnum(const Field& f, uint64_t bits) const {
    return plan_.enums[static_cast<size_t>(f.enum_index)].Find(static_cast<int32_t>(bits)) != nullptr;
  }

  // ---- first pass: checks

  // Checks [p, end) as message m (a group when `group` is its field number: up to its end tag). Returns
  // where it stopped (after a group's end tag), nullptr when malformed.
  const uint8_t* Scan(const Message& m, const uint8_t* p, const uint8_t* end, int depth, uint64_t group,
                      ScanResult& out) {
    if (depth > kMaxDepth) {
      out.too_deep = true;
      return nullptr;
    }
    // Which fields occur matters only for required fields and for sub-messages that may need merging.
    std::optional<Frame> seen;
    if (m.tracks_presence) seen.emplace(ws_.frames, m.fields.size(), 0, 0);
    bool ended = group == 0;
    while (p < end) {
      uint64_t tag = 0;
      if (!Varint(p, end, &tag)) return nullptr;
      auto wire = static_cast<uint32_t>(tag & 7);
      uint64_t number = tag >> 3;
      if (number == 0 || number > kMaxFieldNumber) return nullptr;
      if (wire == pbplan::kEndGroup) {
        if (number != group) return nullptr;
        ended = true;
        break;
      }
      const Field* f = m.Find(static_cast<uint32_t>(number));
      if (f == nullptr || !Accepts(*f, wire)) {
        p = SkipValue(wire, number, p, end, depth);
        if (p == nullptr) return nullptr;
        continue;
      }
      bool present = true;
      Scalar s;
      if (wire == pbplan::kStartGroup) {
        p = Scan(Sub(*f), p, end, depth + 1, number, out);
        if (p == nullptr) return nullptr;
      } else if (!ReadScalar(wire, p, end, &s)) {
        return nullptr;
      } else if (wire == pbplan::kLengthDelimited && f->packable) {
        const auto* q = reinterpret_cast<const uint8_t*>(s.s);
        if (!PackedWhole(*f, q, q + s.len)) return nullptr;
      } else if (wire == pbplan::kLengthDelimited && IsMessage(*f)) {
        const auto* q = reinterpret_cast<const uint8_t*>(s.s);
        if (Scan(Sub(*f), q, q + s.len, depth + 1, 0, out) != q + s.len) return nullptr;
      } else if (f->closed_enum && !KnownEnum(*f, s.bits)) {
        present = false;  // libprotobuf keeps it as an unknown field
      }
      if (!present || !seen) continue;
      auto i = static_cast<size_t>(f - m.fields.data());
      if (!f->repeated && IsMessage(*f) && seen->Has(i)) out.merge = true;
      seen->Mark(i);
    }
    if (!ended) return nullptr;
    for (int r : m.required)
      if (!seen->Has(static_cast<size_t>(r))) out.missing = true;
    return p;
  }

  // The paths of missing required fields ("part.key", "items[2].key"), own fields first.
  const uint8_t* Explain(const Message& m, const uint8_t* p, const uint8_t* end, const std::string& prefix,
                         std::vector<std::string>* out) {
    std::vector<char> seen(m.fields.size(), 0);
    std::vector<int> count(m.fields.size(), 0);
    std::vector<std::string> inner;
    while (p < end) {
      uint64_t tag = 0;
      if (!Varint(p, end, &tag)) break;
      auto wire = static_cast<uint32_t>(tag & 7);
      if (wire == pbplan::kEndGroup) break;
      const Field* f = m.Find(static_cast<uint32_t>(tag >> 3));
      if (f == nullptr || !Accepts(*f, wire)) {
        p = SkipValue(wire, tag >> 3, p, end, 0);
        if (p == nullptr) break;
        continue;
      }
      auto i = static_cast<size_t>(f - m.fields.data());
      std::string at = prefix + f->name;
      if (f->repeated) at += "[" + std::to_string(count[i]) + "]";
      at += ".";
      Scalar s;
      bool present = true;
      if (wire == pbplan::kStartGroup) {
        p = Explain(Sub(*f), p, end, at, &inner);
      } else {
        if (!ReadScalar(wire, p, end, &s)) break;
        const auto* q = reinterpret_cast<const uint8_t*>(s.s);
        if (wire == pbplan::kLengthDelimited && IsMessage(*f) && !f->packable)
          Explain(Sub(*f), q, q + s.len, at, &inner);
        present = !(f->closed_enum && wire == pbplan::kVarint && !KnownEnum(*f, s.bits));
      }
      if (p == nullptr) break;
      if (present) seen[i] = 1;
      ++count[i];
    }
    for (int r : m.required)
      if (!seen[static_cast<size_t>(r)]) out->push_back(prefix + m.fields[static_cast<size_t>(r)].name);
    out->insert(out->end(), inner.begin(), inner.end());
    return p;
  }

  // ---- merging repeated occurrences of singular sub-messages

  // Rewrites checked bytes of m so that each singular sub-message occurs once, holding the merge of its
  // occurrences up to the point where another member of its oneof replaced it; unknown fields are left
  // out. For a group, stops after its end tag.
  const uint8_t* Canon(const Message& m, const uint8_t* p, const uint8_t* end, uint64_t group,
                       std::string* out) {
    struct Item {
      size_t field;
      std::string bytes;  // the whole record, or the merged payload when `merged`
      bool merged;
      bool live;
    };
    std::vector<Item> items;
    std::vector<long> open(m.fields.size(), -1);
    auto replace_oneof = [&](const Field& f, size_t i) {
      if (f.oneof < 0) return;
      for (int member : m.oneofs[static_cast<size_t>(f.oneof)].members) {
        if (static_cast<size_t>(member) == i) continue;
        for (Item& it : items)
          if (it.field == static_cast<size_t>(member)) it.live = false;
        open[static_cast<size_t>(member)] = -1;
      }
    };
    while (p < end) {
      const uint8_t* record = p;
      uint64_t tag = 0;
      if (!Varint(p, end, &tag)) break;
      auto wire = static_cast<uint32_t>(tag & 7);
      if (wire == pbplan::kEndGroup && group != 0) break;
      const Field* f = m.Find(static_cast<uint32_t>(tag >> 3));
      if (f == nullptr || !Accepts(*f, wire)) {
        p = SkipValue(wire, tag >> 3, p, end, 0);
        if (p == nullptr) break;
        continue;
      }
      auto i = static_cast<size_t>(f - m.fields.data());
      bool message =
          wire == pbplan::kStartGroup || (wire == pbplan::kLengthDelimited && IsMessage(*f) && !f->packable);
      if (message) {
        const uint8_t* body = p;
        const uint8_t* body_end = nullptr;
        if (wire == pbplan::kStartGroup) {
          p = SkipGroup(tag >> 3, p, end, 0, &body_end);
        } else {
          Scalar s;
          if (!ReadScalar(wire, p, end, &s)) break;
          body = reinterpret_cast<const uint8_t*>(s.s);
          body_end = body + s.len;
        }
        if (p == nullptr) break;
        if (f->repeated) {
          std::string inner;
          Canon(Sub(*f), body, body_end, 0, &inner);
          items.push_back({i, Record(*f, inner), false, true});
          continue;
        }
        replace_oneof(*f, i);
        if (open[i] >= 0) {
          items[static_cast<size_t>(open[i])].bytes.append(reinterpret_cast<const char*>(body),
                                                           static_cast<size_t>(body_end - body));
        } else {
          open[i] = static_cast<long>(items.size());
          items.push_back(
              {i, std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(body_end - body)),
               true, true});
        }
        continue;
      }
      Scalar s;
      if (!ReadScalar(wire, p, end, &s)) break;
      if (f->closed_enum && wire == pbplan::kVarint && !KnownEnum(*f, s.bits)) continue;
      replace_oneof(*f, i);
      items.push_back({i, std::string(reinterpret_cast<const char*>(record), static_cast<size_t>(p - record)),
                       false, true});
    }
    for (const Item& it : items) {
      if (!it.live) continue;
      if (!it.merged) {
        out->append(it.bytes);
        continue;
      }
      const Field& f = m.fields[it.field];
      std::string inner;
      const auto* q = reinterpret_cast<const uint8_t*>(it.bytes.data());
      Canon(Sub(f), q, q + it.bytes.size(), 0, &inner);
      out->append(Record(f, inner));
    }
    return p;
  }

  // A sub-message record of f holding `payload`.
  static std::string Record(const Field& f, const std::string& payload) {
    std::string out(reinterpret_cast<const char*>(f.tag_bytes), f.tag_len);
    if (f.type == pbplan::kGroup) {
      out += payload;
      AppendVarint(&out, static_cast<uint64_t>(f.number) << 3 | pbplan::kEndGroup);
    } else {
      AppendVarint(&out, payload.size());
      out += payload;
    }
    return out;
  }

  // ---- second pass: tables

  // Stores the key and value on the stack top into the table at t (raw for a table made here).
  void Set(int t, bool fresh) {
    if (fresh) {
      lua_rawset(L, t);
    } else {
      lua_settable(L, t);
    }
  }

  void PushKey(const Field& f) { lua_rawgeti(L, keys_, static_cast<int>(f.key)); }

  void PushEnum(const Field& f, int32_t number) {
    if (o_.enum_as_name) {
      if (const pbplan::EnumValue* v = plan_.enums[static_cast<size_t>(f.enum_index)].Find(number)) {
        lua_rawgeti(L, keys_, static_cast<int>(v->key));
        return;
      }
    }
    lua_pushnumber(L, number);
  }

  [[gnu::always_inline]] void PushScalar(const Field& f, const Scalar& s) {
    switch (f.type) {
      case pbplan::kInt32:
      case pbplan::kSFixed32:
        lua_pushnumber(L, static_cast<int32_t>(static_cast<uint32_t>(s.bits)));
        break;
      case pbplan::kUInt32:
      case pbplan::kFixed32:
        lua_pushnumber(L, static_cast<uint32_t>(s.bits));
        break;
      case pbplan::kSInt32:
        lua_pushnumber(L, pbwire::UnZigZag32(static_cast<uint32_t>(s.bits)));
        break;
      case pbplan::kInt64:
      case pbplan::kSFixed64:
        PushInt64(static_cast<int64_t>(s.bits));
        break;
      case pbplan::kSInt64:
        PushInt64(pbwire::UnZigZag64(s.bits));
        break;
      case pbplan::kUInt64:
      case pbplan::kFixed64:
        if (o_.int64 == pbwire::Int64Mode::kNumber) {
          lua_pushnumber(L, static_cast<double>(s.bits));
        } else {
          pbwire::PushUInt64(L, s.bits, o_.int64);
        }
        break;
      case pbplan::kBool:
        lua_pushboolean(L, s.bits != 0);
        break;
      case pbplan::kFloat: {
        auto bits = static_cast<uint32_t>(s.bits);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        lua_pushnumber(L, v);
        break;
      }
      case pbplan::kDouble: {
        double v;
        std::memcpy(&v, &s.bits, sizeof v);
        lua_pushnumber(L, v);
        break;
      }
      case pbplan::kEnum:
        PushEnum(f, static_cast<int32_t>(static_cast<uint32_t>(s.bits)));
        break;
      default:
        lua_pushlstring(L, s.s, s.len);
        break;
    }
  }

  void PushInt64(int64_t v) {
    if (o_.int64 == pbwire::Int64Mode::kNumber) {
      lua_pushnumber(L, static_cast<double>(v));
    } else {
      pbwire::PushInt64(L, v, o_.int64);
    }
  }

  // Fills the table on the stack top from [p, end) of m (for a group, up to its end tag; the position
  // after it is returned) and finishes it: the slot then holds the result. nullptr when the bytes are
  // not a message of m (failure_ says why; the stack is left as it is).
  const uint8_t* Fill(const Message& m, const uint8_t* p, const uint8_t* end, uint64_t group, int depth,
                      bool fresh) {
    if (depth > kMaxDepth) return Fail(Failure::kTooDeep);
    int t = lua_gettop(L);
    // Room for this level and the next few (their arrays and a few values each), made every few levels.
    if (depth % 4 == 0 || m.repeated.size() > 8)
      luaL_checkstack(L, static_cast<int>(m.repeated.size()) + 4 * 20, "decode: message nested too deeply");
    Frame fr(ws_.frames, m.fields.size(), m.repeated.size(), m.oneofs.size());
    bool ended = group == 0;
    while (p < end) {
      const uint8_t* record = p;
      uint64_t tag = 0;
      if (!Varint(p, end, &tag)) return Fail(Failure::kMalformed);
      auto wire = static_cast<uint32_t>(tag & 7);
      uint64_t number = tag >> 3;
      if (number == 0 || number > kMaxFieldNumber) return Fail(Failure::kMalformed);
      if (wire == pbplan::kEndGroup) {
        if (number != group) return Fail(Failure::kMalformed);
        ended = true;
        break;
      }
      const Field* f = m.Find(static_cast<uint32_t>(number));
      if (f == nullptr || !Accepts(*f, wire)) {
        p = SkipValue(wire, number, p, end, depth);
        if (p == nullptr) return Fail(Failure::kMalformed);
        continue;
      }
      auto i = static_cast<size_t>(f - m.fields.data());
      if (f->repeated) {
        p = Repeated(m, *f, fr, t, fresh, tag, record, p, end, depth);
        if (p == nullptr) return nullptr;
        continue;
      }
      if (IsMessage(*f)) {
        if (fr.Has(i)) return Fail(Failure::kMerge);
        PushKey(*f);
        lua_createtable(L, 0, TableHint(Sub(*f)));
        p = Nested(*f, wire, p, end, depth);
        if (p == nullptr) return nullptr;
        Set(t, fresh);
        Chosen(m, *f, i, fr, t, fresh);
        fr.Mark(i);
        continue;
      }
      Scalar s;
      if (!ReadScalar(wire, p, end, &s)) return Fail(Failure::kMalformed);
      if (f->closed_enum && !KnownEnum(*f, s.bits)) continue;
      if (!f->presence && IsZero(*f, s)) {
        // Holding the zero is holding nothing; an earlier value of the field is gone.
        if (fr.Has(i)) {
          PushKey(*f);
          lua_pushnil(L);
          Set(t, fresh);
          fr.Unmark(i);
        }
        continue;
      }
      PushKey(*f);
      PushScalar(*f, s);
      Set(t, fresh);
      if (f->oneof >= 0) Chosen(m, *f, i, fr, t, fresh);
      fr.Mark(i);
    }
    if (!ended) return Fail(Failure::kMalformed);
    Finish(m, fr, t, fresh);
    return p;
  }

  // Reads the sub-message value at p (length-delimited, or a group) into the table on the stack top.
  const uint8_t* Nested(const Field& f, uint32_t wire, const uint8_t* p, const uint8_t* end, int depth) {
    if (wire == pbplan::kStartGroup) return Fill(Sub(f), p, end, f.number, depth + 1, true);
    uint64_t len = 0;
    if (!Varint(p, end, &len) || len > static_cast<uint64_t>(end - p)) return Fail(Failure::kMalformed);
    const uint8_t* stop = Fill(Sub(f), p, p + len, 0, depth + 1, true);
    return stop == nullptr ? nullptr : p + len;
  }

  // A oneof member was set: the member set before it is cleared.
  void Chosen(const Message& m, const Field& f, size_t i, Frame& fr, int t, bool fresh) {
    if (f.oneof < 0) return;
    uint32_t before = fr.Member(static_cast<size_t>(f.oneof));
    if (before != 0 && before - 1 != i) {
      const Field& old = m.fields[before - 1];
      PushKey(old);
      lua_pushnil(L);
      Set(t, fresh);
      fr.Unmark(before - 1);
    }
    fr.Member(static_cast<size_t>(f.oneof)) = static_cast<uint32_t>(i + 1);
  }

  // One record of a repeated or map field; its array (or map table) is made on its first record and
  // stays on the stack until the message is done.
  const uint8_t* Repeated(const Message& m, const Field& f, Frame& fr, int t, bool fresh, uint64_t tag,
                          const uint8_t* record, const uint8_t* p, const uint8_t* end, int depth) {
    auto r = static_cast<size_t>(f.rep_index);
    auto wire = static_cast<uint32_t>(tag & 7);
    bool packed = wire == pbplan::kLengthDelimited && f.packable;
    Scalar run;
    if (packed || f.map) {
      if (!ReadScalar(wire, p, end, &run)) return Fail(Failure::kMalformed);
    }
    if (fr.Slot(r) == 0) {
      if (f.map) {
        lua_createtable(L, 0, CountRun(tag, record, end));
      } else if (packed) {
        const auto* q = reinterpret_cast<const uint8_t*>(run.s);
        lua_createtable(L, static_cast<int>(PackedCount(f, q, q + run.len)), 0);
      } else {
        lua_createtable(L, CountRun(tag, record, end), 0);
      }
      int slot = lua_gettop(L);
      PushKey(f);
      lua_pushvalue(L, slot);
      Set(t, fresh);
      fr.Slot(r) = static_cast<uint32_t>(slot);
      fr.Mark(static_cast<size_t>(&f - m.fields.data()));
    }
    auto slot = static_cast<int>(fr.Slot(r));
    if (f.map) {
      const auto* q = reinterpret_cast<const uint8_t*>(run.s);
      return Entry(f, q, q + run.len, slot, depth) ? p : nullptr;
    }
    if (packed) {
      const auto* q = reinterpret_cast<const uint8_t*>(run.s);
      const uint8_t* run_end = q + run.len;
      uint32_t n = fr.Count(r);
      while (q < run_end) {
        Scalar s;
        if (!ReadScalar(f.wire, q, run_end, &s)) return Fail(Failure::kMalformed);
        if (f.closed_enum && !KnownEnum(f, s.bits)) continue;
        PushScalar(f, s);
        lua_rawseti(L, slot, static_cast<int>(++n));
      }
      fr.Count(r) = n;
      return p;
    }
    if (IsMessage(f)) {
      lua_createtable(L, 0, TableHint(Sub(f)));
      p = Nested(f, wire, p, end, depth);
      if (p == nullptr) return nullptr;
    } else {
      Scalar s;
      if (!ReadScalar(wire, p, end, &s)) return Fail(Failure::kMalformed);
      if (f.closed_enum && !KnownEnum(f, s.bits)) return p;
      PushScalar(f, s);
    }
    uint32_t n = fr.Count(r) + 1;
    lua_rawseti(L, slot, static_cast<int>(n));
    fr.Count(r) = n;
    return p;
  }

  // One map entry [p, end) into the table at `map`; false when malformed. An entry whose value a closed
  // enum does not name is dropped, as libprotobuf keeps it as an unknown field.
  bool Entry(const Field& f, const uint8_t* p, const uint8_t* end, int map, int depth) {
    if (depth + 1 > kMaxDepth) return Fail(Failure::kTooDeep);
    const Message& entry = Sub(f);
    const Field& kf = entry.fields[0];
    const Field& vf = entry.fields[1];
    Scalar key, value;
    bool has_key = false, has_value = false;
    const uint8_t* sub_at = nullptr;
    uint32_t sub_wire = 0;
    while (p < end) {
      uint64_t tag = 0;
      if (!Varint(p, end, &tag)) return Fail(Failure::kMalformed);
      auto wire = static_cast<uint32_t>(tag & 7);
      uint64_t number = tag >> 3;
      if (number == 0 || number > kMaxFieldNumber || wire == pbplan::kEndGroup)
        return Fail(Failure::kMalformed);
      if (number == kf.number && Accepts(kf, wire)) {
        if (!ReadScalar(wire, p, end, &key)) return Fail(Failure::kMalformed);
        has_key = true;
        continue;
      }
      if (number == vf.number && Accepts(vf, wire) && IsMessage(vf)) {
        if (sub_at != nullptr) return Fail(Failure::kMerge);
        sub_at = p;
        sub_wire = wire;
      } else if (number == vf.number && Accepts(vf, wire)) {
        if (!ReadScalar(wire, p, end, &value)) return Fail(Failure::kMalformed);
        has_value = true;
        continue;
      }
      p = SkipValue(wire, number, p, end, depth + 1);
      if (p == nullptr) return Fail(Failure::kMalformed);
    }
    if (has_value && vf.closed_enum && !KnownEnum(vf, value.bits)) return true;
    if (has_key) {
      PushScalar(kf, key);
    } else {
      PushFieldDefault(L, o_, plan_, kf, keys_);
    }
    if (IsMessage(vf)) {
      lua_createtable(L, 0, TableHint(Sub(vf)));
      if (sub_at != nullptr) {
        if (Nested(vf, sub_wire, sub_at, end, depth + 1) == nullptr) return false;
      } else {
        Fill(Sub(vf), nullptr, nullptr, 0, depth + 2, true);
      }
    } else if (has_value) {
      PushScalar(vf, value);
    } else {
      PushFieldDefault(L, o_, plan_, vf, keys_);
    }
    lua_rawset(L, map);
    return true;
  }

  // Oneof names, wanted empty arrays and sub-messages, defaults and the hook; the result replaces the
  // table at t and the stack ends there.
  void Finish(const Message& m, Frame& fr, int t, bool fresh) {
    for (size_t o = 0; o < m.oneofs.size(); ++o) {
      uint32_t member = fr.Member(o);
      if (member == 0) continue;
      lua_rawgeti(L, keys_, static_cast<int>(m.oneofs[o].key));
      PushKey(m.fields[member - 1]);
      Set(t, fresh);
    }
    if (o_.default_array) {
      for (size_t r = 0; r < m.repeated.size(); ++r) {
        if (fr.Slot(r) != 0) continue;
        const Field& f = m.fields[static_cast<size_t>(m.repeated[r])];
        if (!fresh) {
          PushKey(f);
          lua_gettable(L, t);
          bool present = !lua_isnil(L, -1);
          lua_pop(L, 1);
          if (present) continue;
        }
        PushKey(f);
        lua_newtable(L);
        Set(t, fresh);
      }
    }
    if (o_.default_message) {
      // An absent sub-message reads as an empty one; its own absent sub-messages stay nil, so a type
      // that contains itself does not nest without end.
      for (int i : m.singular_subs) {
        if (fr.Has(static_cast<size_t>(i))) continue;
        const Field& f = m.fields[static_cast<size_t>(i)];
        PushKey(f);
        lua_createtable(L, 0, TableHint(Sub(f)));
        o_.default_message = false;
        Fill(Sub(f), nullptr, nullptr, 0, 0, true);
        o_.default_message = true;
        Set(t, fresh);
      }
    }
    DefaultMode mode = EffectiveDefaults(o_, m);
    if (mode == DefaultMode::kCopy && !st_->defaults_exposed) {
      // The computed defaults, straight from the plan: absent fields only, and for a given table only
      // those it does not hold already.
      for (int i : m.defaults) {
        if (fr.Has(static_cast<size_t>(i))) continue;
        const Field& f = m.fields[static_cast<size_t>(i)];
        if (!fresh) {
          PushKey(f);
          lua_rawget(L, t);
          bool present = !lua_isnil(L, -1);
          lua_pop(L, 1);
          if (present) continue;
        }
        PushKey(f);
        PushFieldDefault(L, o_, plan_, f, keys_);
        lua_rawset(L, t);
      }
    } else if (mode == DefaultMode::kCopy) {
      CopyDefaults(m, t);
    } else if (mode == DefaultMode::kMeta) {
      PushDefaults(L, st_, state_idx_, plan_, m);
      lua_getfield(L, -1, "__index");
      if (lua_isnil(L, -1)) {
        lua_pushvalue(L, -2);
        lua_setfield(L, -3, "__index");
      }
      lua_pop(L, 1);
      lua_setmetatable(L, t);
    }
    if (o_.hooks) {
      lua_pushvalue(L, t);
      PushEnvOf(L, state_idx_, "hooks");
      lua_rawgeti(L, keys_, static_cast<int>(m.type_key));
      lua_rawget(L, -2);
      lua_remove(L, -2);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, t);
        lua_call(L, 1, 1);
        if (lua_isnil(L, -1)) {
          lua_pop(L, 1);
        } else {
          lua_replace(L, -2);
        }
      } else {
        lua_pop(L, 1);
      }
      lua_replace(L, t);
    }
    // Arrays of this message were left above the table.
    if (!m.repeated.empty()) lua_settop(L, t);
  }

  // Absent fields from the type's defaults table as the scripts see it (set by pb.defaults, or handed
  // out by it and perhaps changed since).
  void CopyDefaults(const Message& m, int t) {
    PushDefaults(L, st_, state_idx_, plan_, m);
    int defs = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, defs)) {
      bool skip = lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), "__index") == 0;
      if (!skip) {
        lua_pushvalue(L, -2);
        lua_rawget(L, t);
        skip = !lua_isnil(L, -1);
        lua_pop(L, 1);
      }
      if (skip) {
        lua_pop(L, 1);
        continue;
      }
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, t);
    }
    lua_pop(L, 1);
  }

  lua_State* L;
  State* st_;
  int state_idx_;
  const pbplan::Plan& plan_;
  int keys_;
  Workspace& ws_;
  Options o_;
  Failure failure_ = Failure::kNone;
};

}  // namespace

void PushFieldDefault(lua_State* L, const Options& o, const pbplan::Plan& plan, const Field& f, int keys) {
  switch (f.type) {
    case pbplan::kInt64:
    case pbplan::kSInt64:
    case pbplan::kSFixed64:
      pbwire::PushInt64(L, f.def.i, o.int64);
      break;
    case pbplan::kUInt64:
    case pbplan::kFixed64:
      pbwire::PushUInt64(L, static_cast<uint64_t>(f.def.i), o.int64);
      break;
    case pbplan::kDouble:
    case pbplan::kFloat:
      lua_pushnumber(L, f.def.d);
      break;
    case pbplan::kBool:
      lua_pushboolean(L, f.def.i != 0);
      break;
    case pbplan::kString:
    case pbplan::kBytes:
      lua_pushlstring(L, f.def.s.data(), f.def.s.size());
      break;
    case pbplan::kEnum: {
      const pbplan::EnumValue* v =
          o.enum_as_name ? plan.enums[static_cast<size_t>(f.enum_index)].Find(static_cast<int32_t>(f.def.i))
                         : nullptr;
      if (v == nullptr) {
        lua_pushnumber(L, static_cast<double>(f.def.i));
      } else if (keys != 0) {
        lua_rawgeti(L, keys, static_cast<int>(v->key));
      } else {
        const std::string& name = plan.keys[v->key];
        lua_pushlstring(L, name.data(), name.size());
      }
      break;
    }
    case pbplan::kGroup:
    case pbplan::kMessage:
      lua_pushnil(L);
      break;
    default:  // 32-bit integers
      lua_pushnumber(L, static_cast<double>(f.def.i));
      break;
  }
}

void DecodeBytes(lua_State* L, State* st, int state_idx, const pbplan::Plan& plan, const Message& m, int keys,
                 std::string_view data, bool fresh, Workspace& ws) {
  Decoder(L, st, state_idx, plan, keys, ws).Run(m, data, fresh);
}

}  // namespace pbcodec
