// The `pb` module: schemas loaded from FileDescriptorSets, Lua tables encoded to and decoded from
// messages through libprotobuf's dynamic messages, type queries, options, states and the wire helpers.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <new>

#include "pb.h"
#include "pb_schema.h"
#include "pb_wire.h"

namespace pbmod {
namespace {

namespace gp = google::protobuf;
using pbwire::Error;
using pbwire::Guarded;
using pbwire::Int64Mode;
using pbwire::IntKind;

constexpr const char* kStateMeta = "pb.State";
constexpr const char* kCurrentKey = "pb.State.current";
constexpr int kMaxDepth = 100;

enum class DefaultMode { kAuto, kNone, kCopy, kMeta };

struct Options {
  bool enum_as_name = true;
  Int64Mode int64 = Int64Mode::kNumber;
  DefaultMode defaults = DefaultMode::kAuto;
  bool default_array = false;
  bool default_message = false;
  bool hooks = false;
};

// One pb state: schemas and options. Its environment table holds the Lua-side data: "defaults" (tables set
// by pb.defaults), "hooks", and "cache" (computed default tables, dropped when schemas or options change).
struct State {
  pbschema::Schema schema;
  Options opts;
  unsigned option_stamp = 0;
  unsigned cache_generation = ~0u;
  unsigned cache_stamp = ~0u;
};

int AbsIndex(lua_State* L, int idx) {
  return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

int StateGc(lua_State* L) {
  if (auto* s = static_cast<State*>(lua_touserdata(L, 1))) s->~State();
  return 0;
}

// Pushes a new state userdata.
State* NewState(lua_State* L) {
  void* mem = lua_newuserdata(L, sizeof(State));
  auto* s = new (mem) State();
  if (luaL_newmetatable(L, kStateMeta)) {
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  lua_newtable(L);
  for (const char* name : {"defaults", "hooks", "cache"}) {
    lua_newtable(L);
    lua_setfield(L, -2, name);
  }
  lua_setfenv(L, -2);
  return s;
}

State* ToState(lua_State* L, int idx) {
  void* p = lua_touserdata(L, idx);
  if (p == nullptr || !lua_getmetatable(L, idx)) return nullptr;
  lua_getfield(L, LUA_REGISTRYINDEX, kStateMeta);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? static_cast<State*>(p) : nullptr;
}

void PushCurrent(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kCurrentKey);
  if (ToState(L, -1) == nullptr) {
    lua_pop(L, 1);
    NewState(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kCurrentKey);
  }
}

State* Current(lua_State* L) {
  PushCurrent(L);
  State* s = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

// Pushes the environment table `name` of the state at `state_idx`.
void PushEnvOf(lua_State* L, int state_idx, const char* name) {
  lua_getfenv(L, state_idx);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

void ResetEnvOf(lua_State* L, int state_idx, const char* name) {
  lua_getfenv(L, state_idx);
  lua_newtable(L);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// The same for the current state.
void PushEnv(lua_State* L, const char* name) {
  PushCurrent(L);
  PushEnvOf(L, lua_gettop(L), name);
  lua_remove(L, -2);
}

void ResetEnv(lua_State* L, const char* name) {
  PushCurrent(L);
  ResetEnvOf(L, lua_gettop(L), name);
  lua_pop(L, 1);
}

std::string Dotted(const std::string& full_name) {
  return "." + full_name;
}

std::string ArgName(lua_State* L, int idx) {
  size_t len = 0;
  const char* s = luaL_checklstring(L, idx, &len);
  return std::string(s, len);
}

const gp::Descriptor* CheckMessage(lua_State* L, State* st, int idx) {
  std::string name = ArgName(L, idx);
  const gp::Descriptor* d = st->schema.FindMessage(name);
  if (d == nullptr) throw Error("type '" + name + "' does not exist");
  return d;
}

DefaultMode EffectiveDefaults(const Options& o, const gp::Descriptor* d) {
  if (o.defaults != DefaultMode::kAuto) return o.defaults;
  return d->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 ? DefaultMode::kCopy : DefaultMode::kNone;
}

// Fields that get a value in a defaults table: singular non-message fields without presence of their own
// (in proto3: not optional, not in a oneof; in proto2: every singular field outside a oneof).
bool HasTableDefault(const gp::FieldDescriptor* f) {
  if (f->is_repeated() || f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) return false;
  if (f->real_containing_oneof() != nullptr) return false;
  if (f->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 && f->has_presence()) return false;
  return true;
}

void PushEnumValue(lua_State* L, const Options& o, const gp::EnumDescriptor* e, int number) {
  if (o.enum_as_name) {
    if (const gp::EnumValueDescriptor* v = e->FindValueByNumber(number)) {
      lua_pushlstring(L, v->name().data(), v->name().size());
      return;
    }
  }
  lua_pushnumber(L, number);
}

void PushFieldDefault(lua_State* L, const Options& o, const gp::FieldDescriptor* f) {
  switch (f->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
      lua_pushnumber(L, f->default_value_int32());
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
      lua_pushnumber(L, f->default_value_uint32());
      break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
      pbwire::PushInt64(L, f->default_value_int64(), o.int64);
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
      pbwire::PushUInt64(L, f->default_value_uint64(), o.int64);
      break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
      lua_pushnumber(L, f->default_value_double());
      break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
      lua_pushnumber(L, f->default_value_float());
      break;
    case gp::FieldDescriptor::CPPTYPE_BOOL:
      lua_pushboolean(L, f->default_value_bool());
      break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
      PushEnumValue(L, o, f->enum_type(), f->default_value_enum()->number());
      break;
    case gp::FieldDescriptor::CPPTYPE_STRING:
      lua_pushlstring(L, f->default_value_string().data(), f->default_value_string().size());
      break;
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
      lua_pushnil(L);
      break;
  }
}

// Pushes the defaults table of `d`: the one set by pb.defaults, else a computed one (cached). `state_idx`
// is the stack slot of `st`'s userdata.
void PushDefaults(lua_State* L, State* st, int state_idx, const gp::Descriptor* d) {
  std::string key = Dotted(d->full_name());
  PushEnvOf(L, state_idx, "defaults");
  lua_getfield(L, -1, key.c_str());
  lua_remove(L, -2);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  if (st->cache_generation != st->schema.Generation() || st->cache_stamp != st->option_stamp) {
    ResetEnvOf(L, state_idx, "cache");
    st->cache_generation = st->schema.Generation();
    st->cache_stamp = st->option_stamp;
  }
  PushEnvOf(L, state_idx, "cache");
  lua_getfield(L, -1, key.c_str());
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_newtable(L);
  for (int i = 0; i < d->field_count(); ++i) {
    const gp::FieldDescriptor* f = d->field(i);
    if (!HasTableDefault(f)) continue;
    PushFieldDefault(L, st->opts, f);
    lua_setfield(L, -2, f->name().c_str());
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, key.c_str());
  lua_remove(L, -2);
}

// ---- encode -------------------------------------------------------------------------------------------

class Encoder {
 public:
  explicit Encoder(lua_State* L) : L(L) {}

  void Fill(gp::Message* msg, int idx, int depth) {
    if (depth > kMaxDepth) throw Error("encode: message nested deeper than 100 levels");
    luaL_checkstack(L, 8, "encode: message nested too deeply");
    idx = AbsIndex(L, idx);
    const gp::Descriptor* d = msg->GetDescriptor();
    const gp::Reflection* r = msg->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const gp::FieldDescriptor* f = d->field(i);
      lua_getfield(L, idx, f->name().c_str());
      int v = lua_gettop(L);
      if (lua_isnil(L, v)) {
        lua_pop(L, 1);
        continue;
      }
      if (f->is_map()) {
        CheckTable(f, v);
        const gp::FieldDescriptor* kf = f->message_type()->map_key();
        const gp::FieldDescriptor* vf = f->message_type()->map_value();
        lua_pushnil(L);
        while (lua_next(L, v)) {
          // Convert copies: converting the key in place would confuse lua_next.
          lua_pushvalue(L, -2);
          lua_pushvalue(L, -2);
          gp::Message* entry = r->AddMessage(msg, f);
          Set(entry, kf, lua_gettop(L) - 1, depth);
          Set(entry, vf, lua_gettop(L), depth);
          lua_pop(L, 3);
        }
      } else if (f->is_repeated()) {
        CheckTable(f, v);
        for (int k = 1;; ++k) {
          lua_rawgeti(L, v, k);
          if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
          }
          Add(msg, f, lua_gettop(L), depth);
          lua_pop(L, 1);
        }
      } else {
        Set(msg, f, v, depth);
      }
      lua_pop(L, 1);
    }
  }

 private:
  std::string What(const gp::FieldDescriptor* f) { return "field '" + f->full_name() + "'"; }

  void CheckTable(const gp::FieldDescriptor* f, int v) {
    if (!lua_istable(L, v)) throw Error(What(f) + ": table expected, got " + pbwire::TypeName(L, v));
  }

  bool Bool(int v) {
    if (lua_isboolean(L, v)) return lua_toboolean(L, v);
    if (lua_type(L, v) == LUA_TNUMBER) return lua_tonumber(L, v) != 0;
    throw Error(std::string("boolean expected, got ") + pbwire::TypeName(L, v));
  }

  std::string String(int v) {
    int t = lua_type(L, v);
    if (t != LUA_TSTRING && t != LUA_TNUMBER)
      throw Error(std::string("string expected, got ") + pbwire::TypeName(L, v));
    size_t len = 0;
    const char* s = lua_tolstring(L, v, &len);
    return std::string(s, len);
  }

  int Enum(const gp::FieldDescriptor* f, int v) {
    if (lua_type(L, v) == LUA_TSTRING) {
      size_t len = 0;
      const char* s = lua_tolstring(L, v, &len);
      if (const gp::EnumValueDescriptor* ev = f->enum_type()->FindValueByName(std::string(s, len)))
        return ev->number();
      if (!lua_isnumber(L, v))
        throw Error("unknown value '" + std::string(s, len) + "' of enum '" +
                    Dotted(f->enum_type()->full_name()) + "'");
    }
    return static_cast<int>(pbwire::ReadInt(L, v, IntKind::kInt32, {}));
  }

  // Values are read without a label (building one per value would cost more than the value); a failure
  // gets the field's name added here.
  void Set(gp::Message* msg, const gp::FieldDescriptor* f, int v, int depth) {
    if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) {
      CheckTable(f, v);
      Fill(msg->GetReflection()->MutableMessage(msg, f), v, depth + 1);
      return;
    }
    try {
      SetScalar(msg, f, v);
    } catch (const Error& e) {
      throw Error(What(f) + ": " + e.what());
    }
  }

  void Add(gp::Message* msg, const gp::FieldDescriptor* f, int v, int depth) {
    if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) {
      CheckTable(f, v);
      Fill(msg->GetReflection()->AddMessage(msg, f), v, depth + 1);
      return;
    }
    try {
      AddScalar(msg, f, v);
    } catch (const Error& e) {
      throw Error(What(f) + ": " + e.what());
    }
  }

  void SetScalar(gp::Message* msg, const gp::FieldDescriptor* f, int v) {
    const gp::Reflection* r = msg->GetReflection();
    switch (f->cpp_type()) {
      case gp::FieldDescriptor::CPPTYPE_INT32:
        r->SetInt32(msg, f, static_cast<int32_t>(pbwire::ReadInt(L, v, IntKind::kInt32, {})));
        break;
      case gp::FieldDescriptor::CPPTYPE_UINT32:
        r->SetUInt32(msg, f, static_cast<uint32_t>(pbwire::ReadUInt(L, v, IntKind::kUInt32, {})));
        break;
      case gp::FieldDescriptor::CPPTYPE_INT64:
        r->SetInt64(msg, f, pbwire::ReadInt(L, v, IntKind::kInt64, {}));
        break;
      case gp::FieldDescriptor::CPPTYPE_UINT64:
        r->SetUInt64(msg, f, pbwire::ReadUInt(L, v, IntKind::kUInt64, {}));
        break;
      case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        r->SetDouble(msg, f, pbwire::ReadNumber(L, v, {}));
        break;
      case gp::FieldDescriptor::CPPTYPE_FLOAT:
        r->SetFloat(msg, f, static_cast<float>(pbwire::ReadNumber(L, v, {})));
        break;
      case gp::FieldDescriptor::CPPTYPE_BOOL:
        r->SetBool(msg, f, Bool(v));
        break;
      case gp::FieldDescriptor::CPPTYPE_ENUM:
        r->SetEnumValue(msg, f, Enum(f, v));
        break;
      case gp::FieldDescriptor::CPPTYPE_STRING:
        r->SetString(msg, f, String(v));
        break;
      case gp::FieldDescriptor::CPPTYPE_MESSAGE:
        break;
    }
  }

  void AddScalar(gp::Message* msg, const gp::FieldDescriptor* f, int v) {
    const gp::Reflection* r = msg->GetReflection();
    switch (f->cpp_type()) {
      case gp::FieldDescriptor::CPPTYPE_INT32:
        r->AddInt32(msg, f, static_cast<int32_t>(pbwire::ReadInt(L, v, IntKind::kInt32, {})));
        break;
      case gp::FieldDescriptor::CPPTYPE_UINT32:
        r->AddUInt32(msg, f, static_cast<uint32_t>(pbwire::ReadUInt(L, v, IntKind::kUInt32, {})));
        break;
      case gp::FieldDescriptor::CPPTYPE_INT64:
        r->AddInt64(msg, f, pbwire::ReadInt(L, v, IntKind::kInt64, {}));
        break;
      case gp::FieldDescriptor::CPPTYPE_UINT64:
        r->AddUInt64(msg, f, pbwire::ReadUInt(L, v, IntKind::kUInt64, {}));
        break;
      case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        r->AddDouble(msg, f, pbwire::ReadNumber(L, v, {}));
        break;
      case gp::FieldDescriptor::CPPTYPE_FLOAT:
        r->AddFloat(msg, f, static_cast<float>(pbwire::ReadNumber(L, v, {})));
        break;
      case gp::FieldDescriptor::CPPTYPE_BOOL:
        r->AddBool(msg, f, Bool(v));
        break;
      case gp::FieldDescriptor::CPPTYPE_ENUM:
        r->AddEnumValue(msg, f, Enum(f, v));
        break;
      case gp::FieldDescriptor::CPPTYPE_STRING:
        r->AddString(msg, f, String(v));
        break;
      case gp::FieldDescriptor::CPPTYPE_MESSAGE:
        break;
    }
  }

  lua_State* L;
};

// ---- decode -------------------------------------------------------------------------------------------

class Decoder {
 public:
  // `state_idx`: the stack slot of st's userdata, which stays there (and so alive) while decoding.
  Decoder(lua_State* L, State* st, int state_idx) : L(L), st_(st), state_idx_(state_idx), o_(st->opts) {}

  // Pushes the table of `msg` (or what its hook returned).
  void Push(const gp::Message& msg, int depth) {
    lua_newtable(L);
    Fill(msg, lua_gettop(L), depth);
  }

  // Fills the table at `t` from `msg`; on return the stack top holds the result (the table at `t`, or
  // its hook's replacement) and `t` itself is left in place only when the two are the same slot.
  void Fill(const gp::Message& msg, int t, int depth) {
    if (depth > kMaxDepth) throw Error("decode: message nested deeper than 100 levels");
    luaL_checkstack(L, 10, "decode: message nested too deeply");
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const gp::FieldDescriptor* f = d->field(i);
      if (f->is_map()) {
        int n = r->FieldSize(msg, f);
        if (n == 0 && !o_.default_array) continue;
        lua_createtable(L, 0, n);
        const gp::FieldDescriptor* kf = f->message_type()->map_key();
        const gp::FieldDescriptor* vf = f->message_type()->map_value();
        for (int k = 0; k < n; ++k) {
          const gp::Message& entry = r->GetRepeatedMessage(msg, f, k);
          Value(entry, kf, -1, depth);
          Value(entry, vf, -1, depth);
          lua_rawset(L, -3);
        }
        lua_setfield(L, t, f->name().c_str());
      } else if (f->is_repeated()) {
        int n = r->FieldSize(msg, f);
        if (n == 0 && !o_.default_array) continue;
        lua_createtable(L, n, 0);
        for (int k = 0; k < n; ++k) {
          Value(msg, f, k, depth);
          lua_rawseti(L, -2, k + 1);
        }
        lua_setfield(L, t, f->name().c_str());
      } else if (r->HasField(msg, f)) {
        Value(msg, f, -1, depth);
        lua_setfield(L, t, f->name().c_str());
        if (const gp::OneofDescriptor* oneof = f->real_containing_oneof()) {
          lua_pushlstring(L, f->name().data(), f->name().size());
          lua_setfield(L, t, oneof->name().c_str());
        }
      } else if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE && o_.default_message &&
                 f->real_containing_oneof() == nullptr) {
        // An absent sub-message reads as an empty one; its own absent sub-messages stay nil, so a type
        // that contains itself does not nest without end.
        lua_newtable(L);
        bool saved = o_.default_message;
        o_.default_message = false;
        Finish(f->message_type(), lua_gettop(L));
        o_.default_message = saved;
        lua_setfield(L, t, f->name().c_str());
      }
    }
    Finish(d, t);
  }

 private:
  // Applies default values and the hook to the table at `t`; leaves the result on the top.
  void Finish(const gp::Descriptor* d, int t) {
    // Fields the message lacks but whose arrays are wanted (an empty default message has none).
    if (o_.default_array) {
      for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        if (!f->is_repeated()) continue;
        lua_getfield(L, t, f->name().c_str());
        bool missing = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (missing) {
          lua_newtable(L);
          lua_setfield(L, t, f->name().c_str());
        }
      }
    }
    DefaultMode mode = EffectiveDefaults(o_, d);
    if (mode == DefaultMode::kCopy) {
      PushDefaults(L, st_, state_idx_, d);
      int defs = lua_gettop(L);
      lua_pushnil(L);
      while (lua_next(L, defs)) {
        bool skip = lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)) == "__index";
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
    } else if (mode == DefaultMode::kMeta) {
      PushDefaults(L, st_, state_idx_, d);
      lua_getfield(L, -1, "__index");
      if (lua_isnil(L, -1)) {
        lua_pushvalue(L, -2);
        lua_setfield(L, -3, "__index");
      }
      lua_pop(L, 1);
      lua_setmetatable(L, t);
    }
    lua_pushvalue(L, t);
    if (o_.hooks) {
      PushEnvOf(L, state_idx_, "hooks");
      lua_getfield(L, -1, Dotted(d->full_name()).c_str());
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
    }
    if (t != lua_gettop(L) - 1) return;
    lua_replace(L, t);  // the table slot now holds the result
  }

  // Pushes element `k` of a repeated field, or the singular value when k < 0.
  void Value(const gp::Message& msg, const gp::FieldDescriptor* f, int k, int depth) {
    const gp::Reflection* r = msg.GetReflection();
    bool rep = k >= 0;
    switch (f->cpp_type()) {
      case gp::FieldDescriptor::CPPTYPE_INT32:
        lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, k) : r->GetInt32(msg, f));
        break;
      case gp::FieldDescriptor::CPPTYPE_UINT32:
        lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, k) : r->GetUInt32(msg, f));
        break;
      case gp::FieldDescriptor::CPPTYPE_INT64:
        pbwire::PushInt64(L, rep ? r->GetRepeatedInt64(msg, f, k) : r->GetInt64(msg, f), o_.int64);
        break;
      case gp::FieldDescriptor::CPPTYPE_UINT64:
        pbwire::PushUInt64(L, rep ? r->GetRepeatedUInt64(msg, f, k) : r->GetUInt64(msg, f), o_.int64);
        break;
      case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, k) : r->GetDouble(msg, f));
        break;
      case gp::FieldDescriptor::CPPTYPE_FLOAT:
        lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, k) : r->GetFloat(msg, f));
        break;
      case gp::FieldDescriptor::CPPTYPE_BOOL:
        lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, k) : r->GetBool(msg, f));
        break;
      case gp::FieldDescriptor::CPPTYPE_ENUM:
        PushEnumValue(L, o_, f->enum_type(),
                      rep ? r->GetRepeatedEnumValue(msg, f, k) : r->GetEnumValue(msg, f));
        break;
      case gp::FieldDescriptor::CPPTYPE_STRING: {
        std::string scratch;
        const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, k, &scratch)
                                   : r->GetStringReference(msg, f, &scratch);
        lua_pushlstring(L, s.data(), s.size());
        break;
      }
      case gp::FieldDescriptor::CPPTYPE_MESSAGE: {
        const gp::Message& sub = rep ? r->GetRepeatedMessage(msg, f, k) : r->GetMessage(msg, f);
        lua_newtable(L);
        int t = lua_gettop(L);
        Fill(sub, t, depth + 1);
        break;
      }
    }
  }

  lua_State* L;
  State* st_;
  int state_idx_;
  Options o_;
};

// ---- pb functions -------------------------------------------------------------------------------------

int LoadBytes(lua_State* L, std::string_view data) {
  State* st = Current(L);
  std::string why;
  size_t bad = st->schema.Load(data, &why);
  if (bad == 0) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  lua_pushnumber(L, static_cast<lua_Number>(bad));
  lua_pushlstring(L, why.data(), why.size());
  return 3;
}

int Load(lua_State* L) {
  return LoadBytes(L, pbwire::ArgBytes(L, 1, "pb.load"));
}

int LoadFile(lua_State* L) {
  std::string name = ArgName(L, 1);
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
  if (!f) throw Error("pb.loadfile: cannot open '" + name + "'");
  std::string data;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, n);
  if (std::ferror(f.get())) throw Error("pb.loadfile: cannot read '" + name + "'");
  return LoadBytes(L, data);
}

int Clear(lua_State* L) {
  State* st = Current(L);
  if (lua_isnoneornil(L, 1)) {
    st->schema.Clear();
    ResetEnv(L, "defaults");
    ResetEnv(L, "hooks");
    ResetEnv(L, "cache");
    return 0;
  }
  std::string name = ArgName(L, 1);
  const gp::Descriptor* d = st->schema.FindMessage(name);
  const gp::EnumDescriptor* e = d ? nullptr : st->schema.FindEnum(name);
  if (d == nullptr && e == nullptr) return 0;
  std::string key = Dotted(d ? d->full_name() : e->full_name());
  for (const char* env : {"defaults", "hooks", "cache"}) {
    PushEnv(L, env);
    lua_pushnil(L);
    lua_setfield(L, -2, key.c_str());
    lua_pop(L, 1);
  }
  st->schema.ClearType(key);
  return 0;
}

int Encode(lua_State* L) {
  State* st = Current(L);
  const gp::Descriptor* d = CheckMessage(L, st, 1);
  if (!lua_istable(L, 2)) throw Error(std::string("encode: table expected, got ") + pbwire::TypeName(L, 2));
  pbwire::Buffer* into = lua_isnoneornil(L, 3) ? nullptr : pbwire::CheckBuffer(L, 3);
  lua_settop(L, 3);
  PushCurrent(L);  // slot 4 keeps the state alive, should a metamethod switch states meanwhile
  std::shared_ptr<const void> pin = st->schema.Pin();
  // An arena frees a message with its maps and arrays far faster than deleting it part by part.
  gp::Arena arena;
  gp::Message* msg = st->schema.NewMessage(d, &arena);
  Encoder(L).Fill(msg, 2, 0);
  if (st->schema.NeedsInitCheck(d) && !msg->IsInitialized())
    throw Error("encode '" + Dotted(d->full_name()) +
                "': missing required field(s): " + msg->InitializationErrorString());
  std::string out;
  bool written;
  {
    gp::io::StringOutputStream stream(&out);
    gp::io::CodedOutputStream coded(&stream);
    // Map entries in key order, so equal tables give equal bytes.
    coded.SetSerializationDeterministic(true);
    written = msg->SerializePartialToCodedStream(&coded);
  }
  if (!written) throw Error("encode '" + Dotted(d->full_name()) + "': message larger than 2 GiB");
  if (into != nullptr) {
    into->data.append(out);
    lua_settop(L, 3);
    return 1;
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int Decode(lua_State* L) {
  State* st = Current(L);
  const gp::Descriptor* d = CheckMessage(L, st, 1);
  std::string_view data = lua_isnoneornil(L, 2) ? std::string_view() : pbwire::ArgBytes(L, 2, "decode data");
  if (!lua_isnoneornil(L, 3) && !lua_istable(L, 3))
    throw Error(std::string("decode: table expected as argument 3, got ") + pbwire::TypeName(L, 3));
  if (data.size() > static_cast<size_t>(INT_MAX)) throw Error("decode: data larger than 2 GiB");
  // The table goes to slot 3 and the state to slot 4, which keeps it alive should a hook switch states.
  lua_settop(L, 3);
  PushCurrent(L);
  std::shared_ptr<const void> pin = st->schema.Pin();
  gp::Arena arena;
  gp::Message* msg = st->schema.NewMessage(d, &arena);
  if (!msg->ParsePartialFromArray(data.data(), static_cast<int>(data.size())))
    throw Error("decode '" + Dotted(d->full_name()) + "': malformed or truncated data (" +
                std::to_string(data.size()) + " bytes)");
  if (st->schema.NeedsInitCheck(d) && !msg->IsInitialized())
    throw Error("decode '" + Dotted(d->full_name()) +
                "': missing required field(s): " + msg->InitializationErrorString());
  Decoder dec(L, st, 4);
  if (lua_istable(L, 3)) {
    lua_pushvalue(L, 3);
    dec.Fill(*msg, 5, 0);
  } else {
    dec.Push(*msg, 0);
  }
  return 1;
}

const char* KindOf(const gp::Descriptor* d) {
  return d->options().map_entry() ? "map" : "message";
}

void PushTypeInfo(lua_State* L, const std::string& full, const std::string& base, const char* kind) {
  std::string dotted = Dotted(full);
  lua_pushlstring(L, dotted.data(), dotted.size());
  lua_pushlstring(L, base.data(), base.size());
  lua_pushstring(L, kind);
}

// Iterator over a Lua array of arrays: each call returns the next row's values.
int RowIter(lua_State* L) {
  auto i = static_cast<int>(lua_tonumber(L, lua_upvalueindex(2))) + 1;
  lua_rawgeti(L, lua_upvalueindex(1), i);
  if (lua_isnil(L, -1)) return 0;
  lua_pushnumber(L, i);
  lua_replace(L, lua_upvalueindex(2));
  int row = lua_gettop(L);
  auto n = static_cast<int>(lua_tonumber(L, lua_upvalueindex(3)));
  luaL_checkstack(L, n, "pb iterator");
  for (int k = 1; k <= n; ++k) lua_rawgeti(L, row, k);
  return n;
}

void PushRowIter(lua_State* L, int rows_idx, int width) {
  lua_pushvalue(L, rows_idx);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, width);
  lua_pushcclosure(L, RowIter, 3);
}

void AddRow(lua_State* L, int rows, int first, int width, int* count) {
  lua_createtable(L, width, 0);
  for (int k = 0; k < width; ++k) {
    lua_pushvalue(L, first + k);
    lua_rawseti(L, -2, k + 1);
  }
  lua_rawseti(L, rows, ++*count);
  lua_settop(L, first - 1);
}

void CollectTypeRows(lua_State* L, const gp::Descriptor* d, State* st, int rows, int* count) {
  if (st->schema.FindMessage(d->full_name()) != nullptr) {
    int first = lua_gettop(L) + 1;
    PushTypeInfo(L, d->full_name(), d->name(), KindOf(d));
    AddRow(L, rows, first, 3, count);
  }
  for (int i = 0; i < d->nested_type_count(); ++i) CollectTypeRows(L, d->nested_type(i), st, rows, count);
  for (int i = 0; i < d->enum_type_count(); ++i) {
    const gp::EnumDescriptor* e = d->enum_type(i);
    if (st->schema.FindEnum(e->full_name()) == nullptr) continue;
    int first = lua_gettop(L) + 1;
    PushTypeInfo(L, e->full_name(), e->name(), "enum");
    AddRow(L, rows, first, 3, count);
  }
}

int Types(lua_State* L) {
  State* st = Current(L);
  lua_newtable(L);
  int rows = lua_gettop(L);
  int count = 0;
  for (const gp::FileDescriptor* f : st->schema.Files()) {
    for (int i = 0; i < f->message_type_count(); ++i)
      CollectTypeRows(L, f->message_type(i), st, rows, &count);
    for (int i = 0; i < f->enum_type_count(); ++i) {
      const gp::EnumDescriptor* e = f->enum_type(i);
      if (st->schema.FindEnum(e->full_name()) == nullptr) continue;
      int first = lua_gettop(L) + 1;
      PushTypeInfo(L, e->full_name(), e->name(), "enum");
      AddRow(L, rows, first, 3, &count);
    }
  }
  PushRowIter(L, rows, 3);
  return 1;
}

int Type(lua_State* L) {
  State* st = Current(L);
  std::string name = ArgName(L, 1);
  if (const gp::Descriptor* d = st->schema.FindMessage(name)) {
    PushTypeInfo(L, d->full_name(), d->name(), KindOf(d));
    return 3;
  }
  if (const gp::EnumDescriptor* e = st->schema.FindEnum(name)) {
    PushTypeInfo(L, e->full_name(), e->name(), "enum");
    return 3;
  }
  return 0;
}

// Pushes name, number, type, default, label, oneof name, oneof index (7 values; nils where none).
void PushFieldInfo(lua_State* L, const pbschema::Schema& schema, const gp::FieldDescriptor* f) {
  // A string field is held as bytes in the pool (see Schema); report it as declared.
  bool declared_string = schema.DeclaredString(f);
  lua_pushlstring(L, f->name().data(), f->name().size());
  lua_pushnumber(L, f->number());
  if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) {
    lua_pushstring(L, Dotted(f->message_type()->full_name()).c_str());
  } else if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_ENUM) {
    lua_pushstring(L, Dotted(f->enum_type()->full_name()).c_str());
  } else {
    lua_pushstring(L, declared_string ? "string" : gp::FieldDescriptor::TypeName(f->type()));
  }
  if (declared_string && f->has_default_value()) {
    lua_pushlstring(L, f->default_value_string().data(), f->default_value_string().size());
  } else if (f->has_default_value()) {
    gp::FieldDescriptorProto proto;
    f->CopyTo(&proto);
    lua_pushlstring(L, proto.default_value().data(), proto.default_value().size());
  } else {
    lua_pushnil(L);
  }
  const char* label = f->is_packed()     ? "packed"
                      : f->is_repeated() ? "repeated"
                      : f->is_required() ? "required"
                                         : "optional";
  lua_pushstring(L, label);
  if (const gp::OneofDescriptor* o = f->real_containing_oneof()) {
    lua_pushlstring(L, o->name().data(), o->name().size());
    lua_pushnumber(L, o->index() + 1);
  } else {
    lua_pushnil(L);
    lua_pushnil(L);
  }
}

int Fields(lua_State* L) {
  State* st = Current(L);
  std::string name = ArgName(L, 1);
  lua_newtable(L);
  int rows = lua_gettop(L);
  int count = 0;
  if (const gp::Descriptor* d = st->schema.FindMessage(name)) {
    for (int i = 0; i < d->field_count(); ++i) {
      int first = lua_gettop(L) + 1;
      PushFieldInfo(L, st->schema, d->field(i));
      AddRow(L, rows, first, 7, &count);
    }
    PushRowIter(L, rows, 7);
    return 1;
  }
  if (const gp::EnumDescriptor* e = st->schema.FindEnum(name)) {
    for (int i = 0; i < e->value_count(); ++i) {
      int first = lua_gettop(L) + 1;
      lua_pushstring(L, e->value(i)->name().c_str());
      lua_pushnumber(L, e->value(i)->number());
      AddRow(L, rows, first, 2, &count);
    }
    PushRowIter(L, rows, 2);
    return 1;
  }
  throw Error("type '" + name + "' does not exist");
}

int Field(lua_State* L) {
  State* st = Current(L);
  std::string name = ArgName(L, 1);
  if (const gp::Descriptor* d = st->schema.FindMessage(name)) {
    const gp::FieldDescriptor* f = lua_type(L, 2) == LUA_TNUMBER
                                       ? d->FindFieldByNumber(static_cast<int>(lua_tonumber(L, 2)))
                                       : d->FindFieldByName(ArgName(L, 2));
    if (f == nullptr) return 0;
    PushFieldInfo(L, st->schema, f);
    return 7;
  }
  if (const gp::EnumDescriptor* e = st->schema.FindEnum(name)) {
    const gp::EnumValueDescriptor* v = lua_type(L, 2) == LUA_TNUMBER
                                           ? e->FindValueByNumber(static_cast<int>(lua_tonumber(L, 2)))
                                           : e->FindValueByName(ArgName(L, 2));
    if (v == nullptr) return 0;
    lua_pushstring(L, v->name().c_str());
    lua_pushnumber(L, v->number());
    return 2;
  }
  throw Error("type '" + name + "' does not exist");
}

int EnumFn(lua_State* L) {
  State* st = Current(L);
  std::string name = ArgName(L, 1);
  const gp::EnumDescriptor* e = st->schema.FindEnum(name);
  if (e == nullptr) throw Error("enum type '" + name + "' does not exist");
  if (lua_type(L, 2) == LUA_TNUMBER) {
    const gp::EnumValueDescriptor* v = e->FindValueByNumber(static_cast<int>(lua_tonumber(L, 2)));
    if (v == nullptr) return 0;
    lua_pushstring(L, v->name().c_str());
    return 1;
  }
  const gp::EnumValueDescriptor* v = e->FindValueByName(ArgName(L, 2));
  if (v == nullptr) return 0;
  lua_pushnumber(L, v->number());
  return 1;
}

// pb.defaults(type) returns the defaults table; pb.defaults(type, t) sets it (nil drops it) and returns
// the one set before.
int Defaults(lua_State* L) {
  State* st = Current(L);
  const gp::Descriptor* d = CheckMessage(L, st, 1);
  std::string key = Dotted(d->full_name());
  if (lua_gettop(L) < 2) {
    PushCurrent(L);
    PushDefaults(L, st, lua_gettop(L), d);
    return 1;
  }
  if (!lua_isnil(L, 2) && !lua_istable(L, 2))
    throw Error(std::string("pb.defaults: table or nil expected, got ") + pbwire::TypeName(L, 2));
  PushEnv(L, "defaults");
  lua_getfield(L, -1, key.c_str());
  lua_pushvalue(L, 2);
  lua_setfield(L, -3, key.c_str());
  return 1;
}

// pb.hook(type) returns the hook; pb.hook(type, f) sets it (nil drops it) and returns the one before.
int Hook(lua_State* L) {
  State* st = Current(L);
  const gp::Descriptor* d = CheckMessage(L, st, 1);
  std::string key = Dotted(d->full_name());
  PushEnv(L, "hooks");
  lua_getfield(L, -1, key.c_str());
  if (lua_gettop(L) < 4) return 1;  // no second argument: (type, hooks, old)
  if (!lua_isnil(L, 2) && !lua_isfunction(L, 2))
    throw Error(std::string("pb.hook: function or nil expected, got ") + pbwire::TypeName(L, 2));
  lua_pushvalue(L, 2);
  lua_setfield(L, -3, key.c_str());
  return 1;
}

int Option(lua_State* L) {
  State* st = Current(L);
  Options& o = st->opts;
  for (int i = 1, top = lua_gettop(L); i <= top; ++i) {
    std::string name = ArgName(L, i);
    if (name == "enum_as_name") {
      o.enum_as_name = true;
    } else if (name == "enum_as_value") {
      o.enum_as_name = false;
    } else if (name == "int64_as_number") {
      o.int64 = Int64Mode::kNumber;
    } else if (name == "int64_as_string") {
      o.int64 = Int64Mode::kString;
    } else if (name == "int64_as_hexstring") {
      o.int64 = Int64Mode::kHexString;
    } else if (name == "auto_default_values") {
      o.defaults = DefaultMode::kAuto;
    } else if (name == "no_default_values") {
      o.defaults = DefaultMode::kNone;
    } else if (name == "use_default_values") {
      o.defaults = DefaultMode::kCopy;
    } else if (name == "use_default_metatable") {
      o.defaults = DefaultMode::kMeta;
    } else if (name == "decode_default_array") {
      o.default_array = true;
    } else if (name == "no_decode_default_array") {
      o.default_array = false;
    } else if (name == "decode_default_message") {
      o.default_message = true;
    } else if (name == "no_decode_default_message") {
      o.default_message = false;
    } else if (name == "enable_hooks") {
      o.hooks = true;
    } else if (name == "disable_hooks") {
      o.hooks = false;
    } else {
      throw Error("pb.option: invalid option '" + name + "'");
    }
  }
  ++st->option_stamp;
  return 0;
}

// pb.state() returns the current state; pb.state(nil) starts a fresh one and pb.state(s) makes s current;
// both return the state that was current before.
int StateFn(lua_State* L) {
  if (lua_gettop(L) == 0) {
    PushCurrent(L);
    return 1;
  }
  if (!lua_isnil(L, 1) && ToState(L, 1) == nullptr)
    throw Error(std::string("pb.state: pb.State or nil expected, got ") + pbwire::TypeName(L, 1));
  PushCurrent(L);  // the old one, returned
  if (lua_isnil(L, 1)) {
    NewState(L);
  } else {
    lua_pushvalue(L, 1);
  }
  lua_setfield(L, LUA_REGISTRYINDEX, kCurrentKey);
  return 1;
}

int ToHexFn(lua_State* L) {
  std::string_view data = pbwire::ArgBytes(L, 1, "pb.tohex");
  size_t begin, end;
  pbwire::LuaRange(L, 2, 3, data.size(), &begin, &end);
  std::string hex = pbwire::ToHex(data.substr(begin, end - begin));
  lua_pushlstring(L, hex.data(), hex.size());
  return 1;
}

int FromHexFn(lua_State* L) {
  size_t len = 0;
  const char* s = luaL_checklstring(L, 1, &len);
  std::string out = pbwire::FromHex(std::string_view(s, len));
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int ResultFn(lua_State* L) {
  std::string_view data = pbwire::ArgBytes(L, 1, "pb.result");
  size_t begin, end;
  pbwire::LuaRange(L, 2, 3, data.size(), &begin, &end);
  lua_pushlstring(L, data.data() + begin, end - begin);
  return 1;
}

int PackFn(lua_State* L) {
  size_t len = 0;
  const char* fmt = luaL_checklstring(L, 1, &len);
  std::string out;
  pbwire::PackFormat(L, out, std::string_view(fmt, len), 2);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int UnpackFn(lua_State* L) {
  std::string_view data = pbwire::ArgBytes(L, 1, "pb.unpack");
  size_t len = 0;
  const char* fmt = luaL_checklstring(L, 2, &len);
  size_t pos = 0;
  return pbwire::UnpackFormat(L, data, 0, &pos, data.size(), std::string_view(fmt, len), 3);
}

int TypeFmt(lua_State* L) {
  static const std::pair<const char*, const char*> kFormats[] = {
      {"double", "F"},  {"float", "f"},   {"int64", "I"}, {"uint64", "U"},   {"int32", "i"},
      {"fixed64", "X"}, {"fixed32", "x"}, {"bool", "b"},  {"string", "s"},   {"message", "s"},
      {"bytes", "s"},   {"uint32", "u"},  {"enum", "v"},  {"sfixed32", "y"}, {"sfixed64", "Y"},
      {"sint32", "j"},  {"sint64", "J"},
  };
  std::string name = ArgName(L, 1);
  for (const auto& [type, fmt] : kFormats) {
    if (name == type) {
      lua_pushstring(L, fmt);
      return 1;
    }
  }
  return 0;
}

const luaL_Reg kPbFuncs[] = {
    {"load", Guarded<Load>},         {"loadfile", Guarded<LoadFile>}, {"clear", Guarded<Clear>},
    {"encode", Guarded<Encode>},     {"decode", Guarded<Decode>},     {"types", Guarded<Types>},
    {"type", Guarded<Type>},         {"fields", Guarded<Fields>},     {"field", Guarded<Field>},
    {"enum", Guarded<EnumFn>},       {"defaults", Guarded<Defaults>}, {"hook", Guarded<Hook>},
    {"option", Guarded<Option>},     {"state", Guarded<StateFn>},     {"tohex", Guarded<ToHexFn>},
    {"fromhex", Guarded<FromHexFn>}, {"result", Guarded<ResultFn>},   {"pack", Guarded<PackFn>},
    {"unpack", Guarded<UnpackFn>},   {"typefmt", Guarded<TypeFmt>},   {nullptr, nullptr},
};

}  // namespace
}  // namespace pbmod

extern "C" int luaopen_pb(lua_State* L) {
  pbmod::PushCurrent(L);  // the state exists from the start
  lua_pop(L, 1);
  lua_newtable(L);
  for (const luaL_Reg* r = pbmod::kPbFuncs; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, -2, r->name);
  }
  pbwire::RecordLoaded(L, "pb");
  return 1;
}
