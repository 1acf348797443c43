// pb.encode: a Lua table straight to the wire, field by field in number order as the generated classes
// write them, map entries in key order, so equal tables give equal bytes.
#include <algorithm>
#include <cmath>

#include "pb_codec.h"

namespace pbcodec {

using pbplan::Field;
using pbplan::Message;
using pbwire::Error;
using pbwire::IntKind;

namespace {

constexpr size_t kKeepBytes = size_t{1} << 20;

int VarintSize(uint64_t v) {
  int n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

[[noreturn]] void FieldError(const Field& f, const std::string& what) {
  throw Error("field '" + f.full_name + "': " + what);
}

IntKind KindOf(pbplan::Type t) {
  switch (t) {
    case pbplan::kUInt32:
    case pbplan::kFixed32:
      return IntKind::kUInt32;
    case pbplan::kInt64:
    case pbplan::kSInt64:
    case pbplan::kSFixed64:
      return IntKind::kInt64;
    case pbplan::kUInt64:
    case pbplan::kFixed64:
      return IntKind::kUInt64;
    default:
      return IntKind::kInt32;
  }
}

}  // namespace

void Sink::Grow(size_t n) {
  size_t cap = std::max<size_t>(cap_ * 2, 256);
  while (cap - size_ < n) cap *= 2;
  auto bigger = std::make_unique<uint8_t[]>(cap);
  if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  cap_ = cap;
}

void Sink::WidenLength(size_t start, size_t len) {
  int extra = VarintSize(len) - 1;
  Ensure(static_cast<size_t>(extra));
  std::memmove(data_.get() + start + extra, data_.get() + start, len);
  uint8_t* p = data_.get() + start - 1;
  for (uint64_t v = len; v >= 0x80; v >>= 7) *p++ = static_cast<uint8_t>(v | 0x80);
  *p = static_cast<uint8_t>(len >> (7 * extra));
  size_ += static_cast<size_t>(extra);
}

void Sink::Release() {
  if (cap_ <= kKeepBytes) return;
  data_.reset();
  cap_ = 0;
}

void FrameStack::Grow(size_t n) {
  size_t cap = std::max<size_t>(cap_ * 2, 256);
  while (cap - size_ < n) cap *= 2;
  auto bigger = std::make_unique<uint32_t[]>(cap);
  if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(uint32_t));
  data_ = std::move(bigger);
  cap_ = cap;
}

void FrameStack::Release() {
  if (cap_ * sizeof(uint32_t) <= kKeepBytes) return;
  data_.reset();
  cap_ = 0;
}

void Workspace::Reset() {
  sink.Truncate(0);
  sink.Release();
  records.clear();
  tails.clear();
  frames.Pop(0);
  frames.Release();
  if (scratch.capacity() > kKeepBytes) std::vector<uint8_t>().swap(scratch);
}

namespace {

inline uint8_t* PutVarint(uint8_t* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<uint8_t>(v);
  return p;
}

inline uint8_t* PutFixed32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 4;
}

inline uint8_t* PutFixed64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 8;
}

// Room for a tag and a ten-byte value.
constexpr size_t kScalarRoom = 16;

class Encoder {
 public:
  Encoder(lua_State* L, const pbplan::Plan& plan, int keys, Workspace& ws)
      : L(L), plan_(plan), keys_(keys), out_(ws.sink), ws_(ws) {}

  void Run(const Message& m, int t) {
    EncodeMessage(m, t, lua_gettop(L), 0);
    if (missing_.empty()) return;
    std::string list;
    for (const std::string& name : missing_) list += (list.empty() ? "" : ", ") + name;
    throw Error("encode '" + m.dotted + "': missing required field(s): " + list);
  }

 private:
  // How a scalar goes out: with its tag, a zero left out (no presence of its own), as one element of a
  // packed run (no tag), or as a map entry's key or value (always, numbers an enum lacks included).
  enum class Mode { kTagged, kImplicit, kPacked, kEntry };
  // What a value slot held: nil, a value written, or a number a closed enum lacks (kept for the tail).
  enum class Got { kNil, kWritten, kTail };

  // Values are fetched onto the stack one after another and dropped together every few values, which
  // saves a call per value; the stack holds at most this many of them per message or array.
  static constexpr int kBatch = 16;

  // `top` is the stack top on entry (the table itself, for a sub-message); the stack is back there on
  // return.
  void EncodeMessage(const Message& m, int t, int top, int depth) {
    if (depth > kMaxDepth) throw Error("encode: message nested deeper than 100 levels");
    // Room for this level and the next few, made every few levels.
    if (depth % 4 == 0) luaL_checkstack(L, 4 * (2 * kBatch + 8), "encode: message nested too deeply");
    size_t tail_base = ws_.tails.size();
    int winners_small[8];
    std::vector<int> winners_big;
    int* winners = winners_small;
    if (!m.oneofs.empty()) {
      if (m.oneofs.size() > 8) {
        winners_big.resize(m.oneofs.size());
        winners = winners_big.data();
      }
      for (size_t o = 0; o < m.oneofs.size(); ++o) winners[o] = Winner(m, m.oneofs[o], t);
    }

    // Without a metatable a raw read gives the same value, and skips the metamethod lookup.
    bool raw = !lua_getmetatable(L, t);
    if (!raw) lua_settop(L, top);
    int v = top;
    const Field* fields = m.fields.data();
    for (size_t i = 0, n = m.fields.size(); i < n; ++i) {
      const Field& f = fields[i];
      if (v - top == kBatch) {
        lua_settop(L, top);
        v = top;
      }
      lua_rawgeti(L, keys_, static_cast<int>(f.key));
      if (raw) {
        lua_rawget(L, t);
      } else {
        lua_gettable(L, t);
      }
      ++v;
      if (f.oneof >= 0 && winners[f.oneof] != static_cast<int>(i)) {
        if (winners[f.oneof] >= 0) Overridden(f, v, depth);
        continue;
      }
      Mode mode = f.presence ? Mode::kTagged : Mode::kImplicit;
      bool done = false;
      switch (f.shape) {
        case pbplan::kOpMessage:
          if (!Composite(f, v, depth) && f.required) Missing(f);
          continue;
        case pbplan::kOpString:
          done = QuickString(f, v, mode);
          break;
        case pbplan::kOpInt32:
          done = QuickNumberOf<pbplan::kOpInt32>(f, v, mode);
          break;
        case pbplan::kOpUInt32:
          done = QuickNumberOf<pbplan::kOpUInt32>(f, v, mode);
          break;
        case pbplan::kOpSInt32:
          done = QuickNumberOf<pbplan::kOpSInt32>(f, v, mode);
          break;
        case pbplan::kOpInt64:
          done = QuickNumberOf<pbplan::kOpInt64>(f, v, mode);
          break;
        case pbplan::kOpUInt64:
          done = QuickNumberOf<pbplan::kOpUInt64>(f, v, mode);
          break;
        case pbplan::kOpDouble:
          done = QuickNumberOf<pbplan::kOpDouble>(f, v, mode);
          break;
        case pbplan::kOpBool:
        case pbplan::kOpEnum:
          break;
        default:
          done = QuickNumber(f, v, mode);
          break;
      }
      if (!done && Scalar(f, v, mode) != Got::kWritten && f.required) Missing(f);
    }
    if (v != top) lua_settop(L, top);
    if (ws_.tails.size() != tail_base) WriteTail(tail_base);
  }

  void WriteTail(size_t base) {
    for (size_t k = base; k < ws_.tails.size(); ++k) {
      out_.Varint(static_cast<uint64_t>(ws_.tails[k].number) << 3);
      out_.Varint(static_cast<uint64_t>(ws_.tails[k].value));
    }
    ws_.tails.resize(base);
  }

  // Of the members of a oneof the table sets, the one declared last wins (as setting them in
  // declaration order leaves it); -1 when none is set.
  int Winner(const Message& m, const pbplan::Oneof& o, int t) {
    int winner = -1;
    for (int member : o.members) {
      lua_rawgeti(L, keys_, static_cast<int>(m.fields[static_cast<size_t>(member)].key));
      lua_gettable(L, t);
      if (!lua_isnil(L, -1)) winner = member;
      lua_pop(L, 1);
    }
    return winner;
  }

  // A oneof member another member overrides: its value is still checked, then dropped.
  void Overridden(const Field& f, int v, int depth) {
    size_t mark = out_.size();
    size_t tails = ws_.tails.size();
    size_t missing = missing_.size();
    if (f.sub < 0 && !f.repeated) {
      Scalar(f, v, Mode::kTagged);
    } else {
      Composite(f, v, depth);
    }
    out_.Truncate(mark);
    ws_.tails.resize(tails);
    missing_.resize(missing);
  }

  // A message, repeated or map value at `v`, the stack top; false for nil.
  bool Composite(const Field& f, int v, int depth) {
    int type = lua_type(L, v);
    if (type == LUA_TNIL) return false;
    if (type != LUA_TTABLE) NotTable(f, type);
    if (f.map) {
      EncodeMap(f, v, depth);
    } else if (f.repeated) {
      EncodeRepeated(f, v, depth);
    } else {
      bool check = plan_.messages[static_cast<size_t>(f.sub)].needs_check;
      if (check) path_.push_back({&f, -1});
      EncodeSub(f, v, depth);
      if (check) path_.pop_back();
    }
    return true;
  }

  [[noreturn]] void NotTable(const Field& f, int type) {
    FieldError(f, std::string("table expected, got ") + lua_typename(L, type));
  }

  // The table at `v`, the stack top, as a sub-message of f.
  void EncodeSub(const Field& f, int v, int depth) {
    const Message& sub = plan_.messages[static_cast<size_t>(f.sub)];
    out_.Raw(f.tag_bytes, f.tag_len);
    if (f.type == pbplan::kGroup) {
      EncodeMessage(sub, v, v, depth + 1);
      out_.Varint(static_cast<uint64_t>(f.number) << 3 | pbplan::kEndGroup);
      return;
    }
    size_t start = out_.OpenLength();
    EncodeMessage(sub, v, v, depth + 1);
    out_.CloseLength(start);
  }

  // The array at `v`, the stack top; elements up to the first nil. The stack is back at v on return.
  void EncodeRepeated(const Field& f, int v, int depth) {
    if (f.packed) {
      size_t mark = out_.size();
      out_.Raw(f.tag_bytes, f.tag_len);
      size_t start = out_.OpenLength();
      int e = v;
      for (int k = 1;; ++k) {
        if (e - v == kBatch) {
          lua_settop(L, v);
          e = v;
        }
        lua_rawgeti(L, v, k);
        ++e;
        if (QuickNumber(f, e, Mode::kPacked)) continue;
        if (Scalar(f, e, Mode::kPacked) == Got::kNil) break;
      }
      lua_settop(L, v);
      if (out_.size() == start) {
        out_.Truncate(mark);  // no elements, or all went to the tail
      } else {
        out_.CloseLength(start);
      }
      return;
    }
    bool check = f.sub >= 0 && plan_.messages[static_cast<size_t>(f.sub)].needs_check;
    int e = v;
    for (int k = 1;; ++k) {
      if (e - v == kBatch) {
        lua_settop(L, v);
        e = v;
      }
      lua_rawgeti(L, v, k);
      ++e;
      if (f.sub >= 0) {
        int type = lua_type(L, e);
        if (type == LUA_TNIL) break;
        if (type != LUA_TTABLE) NotTable(f, type);
        if (check) path_.push_back({&f, k - 1});
        EncodeSub(f, e, depth);
        if (check) path_.pop_back();
      } else if (!Quick(f, e, Mode::kTagged) && Scalar(f, e, Mode::kTagged) == Got::kNil) {
        break;
      }
    }
    lua_settop(L, v);
  }

  // The table at `v`, the stack top, as map field f. The stack is back at v on return.
  void EncodeMap(const Field& f, int v, int depth) {
    const Message& entry = plan_.messages[static_cast<size_t>(f.sub)];
    const Field& kf = entry.fields[0];
    const Field& vf = entry.fields[1];
    bool check = vf.sub >= 0 && plan_.messages[static_cast<size_t>(vf.sub)].needs_check;
    size_t region = out_.size();
    size_t base = ws_.records.size();
    int index = 0;
    lua_pushnil(L);
    while (lua_next(L, v)) {
      // Key at v + 1 (lua_next needs it as it is), value at v + 2 (a copy: may be converted in place).
      MapRecord r;
      r.begin = out_.size();
      size_t start = kf.op == pbplan::kOpString ? StringKey(f, kf, v + 1, &r) : OtherKey(f, kf, v + 1, &r);
      if (vf.sub >= 0) {
        int type = lua_type(L, v + 2);
        if (type != LUA_TTABLE) NotTable(vf, type);
        if (check) {
          path_.push_back({&f, index});
          path_.push_back({&vf, -1});
        }
        EncodeSub(vf, v + 2, depth);
        if (check) path_.resize(path_.size() - 2);
      } else if (!Quick(vf, v + 2, Mode::kEntry)) {
        Scalar(vf, v + 2, Mode::kEntry);
      }
      out_.CloseLength(start);
      r.end = out_.size();
      ws_.records.push_back(r);
      lua_settop(L, v + 1);
      ++index;
    }
    InKeyOrder(kf, region, base);
    ws_.records.resize(base);
  }

  // Writes an entry's tag, a length placeholder and its string key (at `k`, left as it is) in place;
  // notes what the entry sorts by and returns where its payload starts.
  size_t StringKey(const Field& f, const Field& kf, int k, MapRecord* r) {
    size_t len = 0;
    const char* s = nullptr;
    bool copy = lua_type(L, k) != LUA_TSTRING;
    if (!copy) {
      s = lua_tolstring(L, k, &len);
    } else {
      lua_pushvalue(L, k);  // a number would turn into a string where it stands
      s = lua_tolstring(L, -1, &len);
      if (s == nullptr) FieldError(kf, std::string("string expected, got ") + pbwire::TypeName(L, k));
    }
    uint8_t* p = PutTag(out_.Ensure(len + 2 * kScalarRoom), f, Mode::kTagged);
    *p++ = 0;
    size_t start = static_cast<size_t>(p - out_.data());
    p = PutVarint(PutTag(p, kf, Mode::kTagged), len);
    r->key_offset = static_cast<size_t>(p - out_.data());
    r->key_length = len;
    std::memcpy(p, s, len);
    out_.SetEnd(p + len);
    r->number = Prefix(reinterpret_cast<const unsigned char*>(s), len);
    if (copy) lua_pop(L, 1);
    return start;
  }

  // The first eight bytes of a key, big-endian and zero-padded: compares as the bytes do. Read in
  // pieces within the key (reading back bytes just written as one word would stall).
  static uint64_t Prefix(const unsigned char* s, size_t len) {
    uint64_t x = 0;
    if (len == 0) return 0;
    if (len >= 8) {
      std::memcpy(&x, s, 8);
      return __builtin_bswap64(x);
    }
    size_t i = 0;
    if (len & 4) {
      uint32_t w;
      std::memcpy(&w, s, 4);
      x = __builtin_bswap32(w);
      i = 4;
    }
    if (len & 2) {
      uint16_t w;
      std::memcpy(&w, s + i, 2);
      x = x << 16 | __builtin_bswap16(w);
      i += 2;
    }
    if (len & 1) x = x << 8 | s[i];
    return x << (8 * (8 - len));
  }

  // The same for a bool or integer key.
  size_t OtherKey(const Field& f, const Field& kf, int k, MapRecord* r) {
    out_.Raw(f.tag_bytes, f.tag_len);
    size_t start = out_.OpenLength();
    out_.Raw(kf.tag_bytes, kf.tag_len);
    if (kf.op == pbplan::kOpBool) {
      bool b = Bool(kf, k, lua_type(L, k));
      r->number = b ? 1 : 0;
      out_.Byte(b ? 1 : 0);
      return start;
    }
    IntKind kind = KindOf(kf.type);
    int64_t x = 0;
    Int(kf, k, kind, &x);
    bool is_signed = kind == IntKind::kInt32 || kind == IntKind::kInt64;
    r->number = static_cast<uint64_t>(x) ^ (is_signed ? uint64_t{1} << 63 : 0);
    WriteInt(kf.type, x);
    return start;
  }

  // Puts the entries written from `region` on in key order. Lua keys that convert to the same key (1 and
  // "1") leave the one iterated last, as setting them one after another does.
  void InKeyOrder(const Field& kf, size_t region, size_t base) {
    auto first = ws_.records.begin() + static_cast<long>(base);
    auto last = ws_.records.end();
    if (last - first < 2) return;
    bool by_bytes = kf.op == pbplan::kOpString;
    const uint8_t* data = out_.data();
    auto less = [&](const MapRecord& a, const MapRecord& b) {
      if (a.number != b.number || !by_bytes) return a.number < b.number;
      // Equal first eight bytes (zero-padded): the rest, then the length, decide.
      size_t common = std::min(a.key_length, b.key_length);
      int c = common > 8 ? std::memcmp(data + a.key_offset + 8, data + b.key_offset + 8, common - 8) : 0;
      return c != 0 ? c < 0 : a.key_length < b.key_length;
    };
    bool ordered = true;
    for (auto it = first + 1; it != last && ordered; ++it) ordered = less(*(it - 1), *it);
    if (ordered) return;
    if (last - first <= 32) {
      // Insertion sort: stable, and without the buffer stable_sort allocates.
      for (auto it = first + 1; it != last; ++it) {
        MapRecord r = *it;
        auto at = it;
        for (; at != first && less(r, *(at - 1)); --at) *at = *(at - 1);
        *at = r;
      }
    } else {
      std::stable_sort(first, last, less);
    }
    // Of equal keys keep the last one.
    auto keep = first;
    for (auto it = first; it != last; ++it) {
      if (it + 1 != last && !less(*it, *(it + 1))) continue;
      *keep++ = *it;
    }
    ws_.scratch.assign(out_.data() + region, out_.data() + out_.size());
    out_.Truncate(region);
    for (auto it = first; it != keep; ++it)
      out_.Raw(ws_.scratch.data() + (it->begin - region), it->end - it->begin);
    ws_.records.erase(keep, last);
  }

  // ---- scalars

  // The common cases in one Lua call: a string (or a number, made a string in its slot) for a string
  // field, a plain number in range for a numeric field. False leaves everything to Scalar.
  bool Quick(const Field& f, int v, Mode mode) {
    return f.op == pbplan::kOpString ? QuickString(f, v, mode) : QuickNumber(f, v, mode);
  }

  [[gnu::always_inline]] bool QuickString(const Field& f, int v, Mode mode) {
    size_t len = 0;
    const char* s = lua_tolstring(L, v, &len);
    if (s == nullptr) return false;
    if (mode == Mode::kImplicit && len == 0) return true;
    uint8_t* p = out_.Ensure(len + kScalarRoom);
    p = PutTag(p, f, mode);
    p = PutVarint(p, len);
    std::memcpy(p, s, len);
    out_.SetEnd(p + len);
    return true;
  }

  // QuickNumber for a field whose op is known where it is called: one branch less per value.
  template <pbplan::Op kOp>
  [[gnu::always_inline]] bool QuickNumberOf(const Field& f, int v, Mode mode) {
    int isnum = 0;
    double d = lua_tonumberx(L, v, &isnum);
    if (!isnum) return false;
    uint64_t bits;
    if constexpr (kOp == pbplan::kOpInt32 || kOp == pbplan::kOpSInt32) {
      if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
      bits = static_cast<uint64_t>(static_cast<int64_t>(d));
    } else if constexpr (kOp == pbplan::kOpUInt32) {
      if (!(d > -1.0 && d < 4294967296.0)) return false;
      bits = static_cast<uint64_t>(d);
    } else if constexpr (kOp == pbplan::kOpInt64) {
      if (!(d > -9007199254740992.0 && d < 9007199254740992.0)) return false;
      bits = static_cast<uint64_t>(static_cast<int64_t>(d));
    } else if constexpr (kOp == pbplan::kOpUInt64) {
      if (!(d > -1.0 && d < 9007199254740992.0)) return false;
      bits = static_cast<uint64_t>(d);
    } else {
      static_assert(kOp == pbplan::kOpDouble);
      std::memcpy(&bits, &d, sizeof bits);
    }
    if (mode == Mode::kImplicit && bits == 0) return true;
    uint8_t* p = PutTag(out_.Ensure(kScalarRoom), f, mode);
    if constexpr (kOp == pbplan::kOpSInt32) {
      p = PutVarint(p, pbwire::ZigZag32(static_cast<int32_t>(bits)));
    } else if constexpr (kOp == pbplan::kOpDouble) {
      p = PutFixed64(p, bits);
    } else {
      p = PutVarint(p, bits);
    }
    out_.SetEnd(p);
    return true;
  }

  [[gnu::always_inline]] bool QuickNumber(const Field& f, int v, Mode mode) {
    if (f.op >= pbplan::kOpBool && f.op != pbplan::kOpFloat && f.op != pbplan::kOpDouble) return false;
    int isnum = 0;
    double d = lua_tonumberx(L, v, &isnum);
    if (!isnum) return false;
    uint64_t bits;
    switch (f.op) {
      case pbplan::kOpInt32:
      case pbplan::kOpSInt32:
      case pbplan::kOpSFixed32:
        if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
        bits = static_cast<uint64_t>(static_cast<int64_t>(d));
        break;
      case pbplan::kOpUInt32:
      case pbplan::kOpFixed32:
        if (!(d > -1.0 && d < 4294967296.0)) return false;
        bits = static_cast<uint64_t>(d);
        break;
      case pbplan::kOpInt64:
      case pbplan::kOpSInt64:
      case pbplan::kOpSFixed64:
        // Beyond 2^53 a numeric string may hold more digits than a double: the general reader.
        if (!(d > -9007199254740992.0 && d < 9007199254740992.0)) return false;
        bits = static_cast<uint64_t>(static_cast<int64_t>(d));
        break;
      case pbplan::kOpUInt64:
      case pbplan::kOpFixed64:
        if (!(d > -1.0 && d < 9007199254740992.0)) return false;
        bits = static_cast<uint64_t>(d);
        break;
      case pbplan::kOpFloat: {
        auto fl = static_cast<float>(d);
        uint32_t b32;
        std::memcpy(&b32, &fl, sizeof b32);
        bits = b32;
        break;
      }
      default:
        std::memcpy(&bits, &d, sizeof bits);
        break;
    }
    if (mode == Mode::kImplicit && bits == 0) return true;
    uint8_t* p = PutTag(out_.Ensure(kScalarRoom), f, mode);
    switch (f.op) {
      case pbplan::kOpSInt32:
        p = PutVarint(p, pbwire::ZigZag32(static_cast<int32_t>(bits)));
        break;
      case pbplan::kOpSInt64:
        p = PutVarint(p, pbwire::ZigZag64(static_cast<int64_t>(bits)));
        break;
      case pbplan::kOpFixed32:
      case pbplan::kOpSFixed32:
      case pbplan::kOpFloat:
        p = PutFixed32(p, static_cast<uint32_t>(bits));
        break;
      case pbplan::kOpFixed64:
      case pbplan::kOpSFixed64:
      case pbplan::kOpDouble:
        p = PutFixed64(p, bits);
        break;
      default:
        p = PutVarint(p, bits);
        break;
    }
    out_.SetEnd(p);
    return true;
  }

  static uint8_t* PutTag(uint8_t* p, const Field& f, Mode mode) {
    if (mode == Mode::kPacked) return p;
    std::memcpy(p, f.tag_bytes, sizeof f.tag_bytes);
    return p + f.tag_len;
  }

  // An integer of `kind` at v; false for nil.
  bool Int(const Field& f, int v, IntKind kind, int64_t* out) {
    if (lua_type(L, v) == LUA_TNIL) return false;
    try {
      *out = pbwire::ReadInt(L, v, kind, {});
    } catch (const Error& e) {
      FieldError(f, e.what());
    }
    return true;
  }

  bool Number(const Field& f, int v, double* out) {
    int isnum = 0;
    *out = lua_tonumberx(L, v, &isnum);
    if (isnum) return true;
    int type = lua_type(L, v);
    if (type == LUA_TNIL) return false;
    FieldError(f, std::string("number expected, got ") + lua_typename(L, type));
  }

  bool Bool(const Field& f, int v, int type) {
    if (type == LUA_TBOOLEAN) return lua_toboolean(L, v);
    if (type == LUA_TNUMBER) return lua_tonumber(L, v) != 0;
    FieldError(f, std::string("boolean expected, got ") + lua_typename(L, type));
  }

  // The enum number of a name or a number at v; kNil for nil, kTail for a number a closed enum lacks.
  Got EnumNumber(const Field& f, int v, int32_t* out) {
    const pbplan::Enum& e = plan_.enums[static_cast<size_t>(f.enum_index)];
    int type = lua_type(L, v);
    if (type == LUA_TNIL) return Got::kNil;
    bool named = false;
    if (type == LUA_TSTRING) {
      size_t len = 0;
      const char* s = lua_tolstring(L, v, &len);
      auto it = e.by_name.find(std::string(s, len));
      if (it != e.by_name.end()) {
        *out = it->second;
        named = true;
      } else if (!lua_isnumber(L, v)) {
        FieldError(f, "unknown value '" + std::string(s, len) + "' of enum '" + e.dotted + "'");
      }
    }
    if (!named) {
      int64_t x = 0;
      Int(f, v, IntKind::kInt32, &x);
      *out = static_cast<int32_t>(x);
    }
    return !f.closed_enum || e.Find(*out) != nullptr ? Got::kWritten : Got::kTail;
  }

  void WriteInt(pbplan::Type type, int64_t x) {
    switch (type) {
      case pbplan::kSInt32:
        out_.Varint(pbwire::ZigZag32(static_cast<int32_t>(x)));
        break;
      case pbplan::kSInt64:
        out_.Varint(pbwire::ZigZag64(x));
        break;
      case pbplan::kFixed32:
      case pbplan::kSFixed32:
        out_.Fixed32(static_cast<uint32_t>(x));
        break;
      case pbplan::kFixed64:
      case pbplan::kSFixed64:
        out_.Fixed64(static_cast<uint64_t>(x));
        break;
      default:  // int32 negatives go out sign-extended to ten bytes
        out_.Varint(static_cast<uint64_t>(x));
        break;
    }
  }

  void Tag(const Field& f, Mode mode) {
    if (mode != Mode::kPacked) out_.Raw(f.tag_bytes, f.tag_len);
  }

  // Every scalar the quick path leaves: nil, bools, enums, strings of digits and "#" forms, values out of
  // range and wrong types (the errors). The value at v has a slot of its own: a number for a string
  // field is turned into a string there.
  Got Scalar(const Field& f, int v, Mode mode) {
    bool implicit = mode == Mode::kImplicit;
    switch (f.op) {
      case pbplan::kOpString: {
        size_t len = 0;
        const char* s = lua_tolstring(L, v, &len);
        if (s == nullptr) {
          int type = lua_type(L, v);
          if (type == LUA_TNIL) return Got::kNil;
          FieldError(f, std::string("string expected, got ") + lua_typename(L, type));
        }
        if (implicit && len == 0) return Got::kWritten;
        Tag(f, mode);
        out_.Varint(len);
        out_.Raw(s, len);
        return Got::kWritten;
      }
      case pbplan::kOpBool: {
        int type = lua_type(L, v);
        if (type == LUA_TNIL) return Got::kNil;
        bool b = Bool(f, v, type);
        if (implicit && !b) return Got::kWritten;
        Tag(f, mode);
        out_.Byte(b ? 1 : 0);
        return Got::kWritten;
      }
      case pbplan::kOpDouble: {
        double d = 0;
        if (!Number(f, v, &d)) return Got::kNil;
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        if (implicit && bits == 0) return Got::kWritten;
        Tag(f, mode);
        out_.Fixed64(bits);
        return Got::kWritten;
      }
      case pbplan::kOpFloat: {
        double d = 0;
        if (!Number(f, v, &d)) return Got::kNil;
        auto fl = static_cast<float>(d);
        uint32_t bits;
        std::memcpy(&bits, &fl, sizeof bits);
        if (implicit && bits == 0) return Got::kWritten;
        Tag(f, mode);
        out_.Fixed32(bits);
        return Got::kWritten;
      }
      case pbplan::kOpEnum: {
        int32_t x = 0;
        Got got = EnumNumber(f, v, &x);
        if (got == Got::kNil) return got;
        if (got == Got::kTail && mode != Mode::kEntry) {
          ws_.tails.push_back({f.number, x});
          return got;
        }
        if (implicit && x == 0) return Got::kWritten;
        Tag(f, mode);
        out_.Varint(static_cast<uint64_t>(static_cast<int64_t>(x)));
        return Got::kWritten;
      }
      default: {
        int64_t x = 0;
        if (!Int(f, v, KindOf(f.type), &x)) return Got::kNil;
        if (implicit && x == 0) return Got::kWritten;
        Tag(f, mode);
        WriteInt(f.type, x);
        return Got::kWritten;
      }
    }
  }

  // ---- required fields

  void Missing(const Field& f) {
    std::string name;
    for (const auto& [field, index] : path_) {
      name += field->name;
      if (index >= 0) name += "[" + std::to_string(index) + "]";
      name += ".";
    }
    missing_.push_back(name + f.name);
  }

  struct PathPart {
    const Field* field;
    int index;  // element of a repeated field or map, else -1
  };

  lua_State* L;
  const pbplan::Plan& plan_;
  int keys_;
  Sink& out_;
  Workspace& ws_;
  std::vector<PathPart> path_;
  std::vector<std::string> missing_;
};

}  // namespace

void EncodeTable(lua_State* L, const pbplan::Plan& plan, const Message& m, int keys, int t, Workspace& ws) {
  Encoder(L, plan, keys, ws).Run(m, t);
}

}  // namespace pbcodec
