// The `pb` module: schemas loaded from FileDescriptorSets, Lua tables encoded to and decoded from the
// wire through the codec plans (pb_codec.h), type queries over the libprotobuf descriptors, options,
// states and the wire helpers.
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "pb.h"
#include "pb_codec.h"
#include "pb_schema.h"
#include "pb_wire.h"

namespace pbcodec {

// The environment table `name` of the state at `state_idx`, pushed.
void PushEnvOf(lua_State* L, int state_idx, const char* name) {
  // Removing the environment from under the fetched field leaves exactly one new value on the
  // stack.
  lua_getfenv(L, state_idx);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Pushes the defaults table of `m`: the one set by pb.defaults, else a computed one (cached). `state_idx`
// is the stack slot of `st`'s userdata. The table may reach the scripts from here, so decoding copies
// defaults from it from now on.
void PushDefaults(lua_State* L, State* st, int state_idx, const pbplan::Plan& plan,
                  const pbplan::Message& m) {
  // Set before any lookup, so it holds on each of the three ways out below.
  st->defaults_exposed = true;
  // The key must be spelled as Defaults() spells it, "." plus the full name; otherwise a table set
  // by a script would not be found here.
  const char* key = m.dotted.c_str();
  PushEnvOf(L, state_idx, "defaults");
  lua_getfield(L, -1, key);
  lua_remove(L, -2);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  // Computed defaults depend on both the schema and the options, so a change in either drops the
  // whole cache, lazily, at the next request. With cache_stamp at 4, one pb.option call moves
  // option_stamp to 5 and the next call here starts an empty table. Tables set through pb.defaults
  // live in "defaults" and survive this.
  if (st->cache_generation != st->schema.Generation() || st->cache_stamp != st->option_stamp) {
    lua_getfenv(L, state_idx);
    lua_newtable(L);
    lua_setfield(L, -2, "cache");
    lua_pop(L, 1);
    st->cache_generation = st->schema.Generation();
    st->cache_stamp = st->option_stamp;
  }
  PushEnvOf(L, state_idx, "cache");
  lua_getfield(L, -1, key);
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_createtable(L, 0, static_cast<int>(m.defaults.size()));
  // m.defaults holds indices into m.fields, so only the fields listed there get an entry.
  for (int i : m.defaults) {
    const pbplan::Field& f = m.fields[static_cast<size_t>(i)];
    PushFieldDefault(L, st->opts, plan, f, 0);
    lua_setfield(L, -2, f.name.c_str());
  }
  // The copy is consumed by the store and the original stays as the result. Later calls hand out
  // this same table, not a copy, so a change a script makes to it is seen until the cache is
  // dropped.
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, key);
  lua_remove(L, -2);
}

}  // namespace pbcodec

namespace pbmod {
namespace {

namespace gp = google::protobuf;
using pbcodec::DefaultMode;
using pbcodec::Options;
using pbcodec::PushEnvOf;
using pbcodec::State;
using pbwire::Error;
using pbwire::Guarded;
using pbwire::Int64Mode;

// Registry name of the metatable all states share; ToState tells a state from other userdata by
// comparing against it.
constexpr const char* kStateMeta = "pb.State";
// The registry holds one box per Lua state, `{ [1] = current pb.State }`; every pb function has it as its
// upvalue, so finding the current state costs one table read.
constexpr const char* kBoxKey = "pb.State.box";

// Runs only the destructor: the memory came from lua_newuserdata and is released by Lua itself.
int StateGc(lua_State* L) {
  if (auto* s = static_cast<State*>(lua_touserdata(L, 1))) s->~State();
  return 0;
}

// Pushes a new state userdata.
State* NewState(lua_State* L) {
  // The State is constructed before the metatable with __gc is attached, so the collector can
  // never run the destructor on raw memory, even if the constructor throws.
  void* mem = lua_newuserdata(L, sizeof(State));
  auto* s = new (mem) State();
  // luaL_newmetatable pushes the metatable in either case but returns nonzero only when it has
  // just created it, so __gc is filled in once per Lua state.
  if (luaL_newmetatable(L, kStateMeta)) {
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  // Each state gets an environment of its own. Without lua_setfenv a new userdata inherits the
  // environment of the running C function, and all states would share their defaults, hooks and
  // caches.
  lua_newtable(L);
  for (const char* name : {"defaults", "hooks", "cache"}) {
    lua_newtable(L);
    lua_setfield(L, -2, name);
  }
  lua_setfenv(L, -2);
  return s;
}

// Returns nullptr instead of raising an error, which lets the caller word its own message. A value
// that is no userdata, one without a metatable and one with a foreign metatable all end up as
// nullptr.
State* ToState(lua_State* L, int idx) {
  void* p = lua_touserdata(L, idx);
  if (p == nullptr || !lua_getmetatable(L, idx)) return nullptr;
  lua_getfield(L, LUA_REGISTRYINDEX, kStateMeta);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? static_cast<State*>(p) : nullptr;
}

// Pushes the current state (of the box at upvalue 1).
void PushCurrent(lua_State* L) {
  // Works only in closures whose first upvalue is the box, as luaopen_pb creates them. An empty
  // box gets a new state on demand, stored before returning, so that the next call finds the same
  // one.
  lua_rawgeti(L, lua_upvalueindex(1), 1);
  if (lua_isuserdata(L, -1)) return;
  lua_pop(L, 1);
  NewState(L);
  lua_pushvalue(L, -1);
  lua_rawseti(L, lua_upvalueindex(1), 1);
}

// The pointer is returned after its userdata has left the stack, so only the box keeps it alive.
// Code that may run scripts, which could switch states, has to keep the userdata on the stack
// instead, as Encode and Decode do.
State* Current(lua_State* L) {
  PushCurrent(L);
  State* s = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

// Puts a new table in place of the old one rather than emptying it, so a reference a script may
// still hold keeps its contents.
void ResetEnvOf(lua_State* L, int state_idx, const char* name) {
  lua_getfenv(L, state_idx);
  lua_newtable(L);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// The same for the current state.
void PushEnv(lua_State* L, const char* name) {
  // lua_gettop gives the absolute index of the state just pushed; that slot is removed afterwards,
  // leaving only the table.
  PushCurrent(L);
  PushEnvOf(L, lua_gettop(L), name);
  lua_remove(L, -2);
}

void ResetEnv(lua_State* L, const char* name) {
  PushCurrent(L);
  ResetEnvOf(L, lua_gettop(L), name);
  lua_pop(L, 1);
}

// Turns "pkg.Msg" into ".pkg.Msg", the form used for the keys of the defaults, hooks and cache
// tables and for type names handed to scripts.
std::string Dotted(const std::string& full_name) {
  return "." + full_name;
}

// The explicit length keeps embedded zero bytes. luaL_checklstring also accepts a number and
// converts it to a string in its stack slot, so 5 arrives as "5"; a value of another type raises a
// Lua error.
std::string ArgName(lua_State* L, int idx) {
  size_t len = 0;
  const char* s = luaL_checklstring(L, idx, &len);
  return std::string(s, len);
}

// Never returns nullptr: an unknown type ends in an Error, so callers use the descriptor
// unchecked.
const gp::Descriptor* CheckMessage(lua_State* L, State* st, int idx) {
  std::string name = ArgName(L, idx);
  const gp::Descriptor* d = st->schema.FindMessage(name);
  if (d == nullptr) throw Error("type '" + name + "' does not exist");
  return d;
}

// Brings the Lua side of the state's plans up to date: the keys table (every name as a Lua string)
// and an empty name -> plan cache, made again whenever the schema changed.
void RefreshKeys(lua_State* L, State* st, int state_idx) {
  // Cheap test for the usual case: nothing is rebuilt until the schema's generation moves on.
  if (st->keys_generation == st->schema.Generation()) return;
  const std::vector<std::string>& keys = st->schema.plan().keys;
  lua_getfenv(L, state_idx);
  lua_createtable(L, static_cast<int>(keys.size()), 0);
  // Starts at 1, so keys[0] has no Lua counterpart and the other indices agree on both sides:
  // keys[3] is found at slot 3 of the table.
  for (size_t i = 1; i < keys.size(); ++i) {
    lua_pushlstring(L, keys[i].data(), keys[i].size());
    lua_rawseti(L, -2, static_cast<int>(i));
  }
  lua_rawseti(L, -2, pbcodec::kKeysSlot);
  // The cached values are indices into the plan's messages, which mean nothing in another
  // generation, so this table has to be replaced together with the keys.
  lua_newtable(L);
  lua_rawseti(L, -2, pbcodec::kTypesSlot);
  lua_pop(L, 1);
  // Recorded last: should a Lua call above fail, the generation still differs and the next call
  // builds both tables again.
  st->keys_generation = st->schema.Generation();
}

// The plan of the message type named at `name_idx`; pushes the keys table. A string name is looked up
// once per schema generation, then found in the cache.
const pbplan::Message& ResolveMessage(lua_State* L, State* st, int state_idx, int name_idx) {
  // Has to come before the cache is read, since this is what discards plan indices of an older
  // schema.
  RefreshKeys(L, st, state_idx);
  lua_getfenv(L, state_idx);
  int env = lua_gettop(L);
  // Decided before ArgName runs, because that turns a number into a string in place. Only names
  // passed as strings are looked up in or added to the cache.
  bool named = lua_type(L, name_idx) == LUA_TSTRING;
  // Index 0 is a valid plan, so "not found" is -1, and a cached entry is recognised by its Lua
  // type rather than by its value.
  int index = -1;
  if (named) {
    lua_rawgeti(L, env, pbcodec::kTypesSlot);
    lua_pushvalue(L, name_idx);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TNUMBER) index = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 2);
  }
  if (index < 0) {
    // The slow path goes by descriptor and throws when the type is unknown or has no plan, so
    // failures are never cached. The cache key is the name as the caller wrote it, so each
    // accepted spelling gets its own entry.
    index = st->schema.PlanIndex(CheckMessage(L, st, name_idx));
    if (index < 0) throw Error("type '" + ArgName(L, name_idx) + "' has no codec plan");
    if (named) {
      lua_rawgeti(L, env, pbcodec::kTypesSlot);
      lua_pushvalue(L, name_idx);
      lua_pushnumber(L, index);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
  }
  // Only the keys table remains once the environment is removed from below it. For Encode and
  // Decode, which hold three arguments and the state, that puts it in slot 5.
  lua_rawgeti(L, env, pbcodec::kKeysSlot);
  lua_remove(L, env);
  return st->schema.plan().messages[static_cast<size_t>(index)];
}

// ---- pb functions -------------------------------------------------------------------------------------

int LoadBytes(lua_State* L, std::string_view data) {
  // The schema reports success as 0. Another value becomes the second result after false, with the
  // reason as the third, so scripts see a failed load as return values rather than as an error.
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
  // The unique_ptr closes the file on every way out, including the throws below.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
  if (!f) throw Error("pb.loadfile: cannot open '" + name + "'");
  std::string data;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, n);
  // fread returns 0 both at the end of the file and on failure. Without this test a partly read
  // file would be loaded as if it were complete.
  if (std::ferror(f.get())) throw Error("pb.loadfile: cannot read '" + name + "'");
  return LoadBytes(L, data);
}

int Clear(lua_State* L) {
  State* st = Current(L);
  // No argument, or nil, clears the whole state; a name clears just that type, and an unknown name
  // is ignored.
  if (lua_isnoneornil(L, 1)) {
    st->schema.Clear();
    ResetEnv(L, "defaults");
    ResetEnv(L, "hooks");
    ResetEnv(L, "cache");
    // The tables handed out so far have just been dropped from the state. Clearing a single type
    // leaves the flag alone, as tables of other types may still be in script hands.
    st->defaults_exposed = false;
    return 0;
  }
  std::string name = ArgName(L, 1);
  const gp::Descriptor* d = st->schema.FindMessage(name);
  const gp::EnumDescriptor* e = d ? nullptr : st->schema.FindEnum(name);
  if (d == nullptr && e == nullptr) return 0;
  // Copied into a string of its own before ClearType, so nothing below relies on the descriptor
  // once the type is removed.
  std::string key = Dotted(d ? d->full_name() : e->full_name());
  // Storing nil under a key that is absent does nothing, so enums and types without a hook or
  // defaults need no special case.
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
  // Fixes the layout that the indices below rely on: 1 type name, 2 table, 3 buffer or nil. A
  // missing argument becomes nil and extra ones are dropped.
  lua_settop(L, 3);
  PushCurrent(L);  // slot 4 keeps the state alive, should a metamethod switch states meanwhile
  auto* st = static_cast<State*>(lua_touserdata(L, 4));
  // Taken before the plan is referenced and held until return, because `plan` and `m` are
  // references into schema data and a metamethod may load or clear schemas during encoding.
  std::shared_ptr<const void> pin = st->schema.Pin();
  const pbplan::Plan& plan = st->schema.plan();
  const pbplan::Message& m = ResolveMessage(L, st, 4, 1);  // keys in slot 5
  if (!lua_istable(L, 2)) throw Error(std::string("encode: table expected, got ") + pbwire::TypeName(L, 2));
  // Checked before encoding starts, so a wrong third argument fails before any metamethod has run.
  pbwire::Buffer* into = lua_isnil(L, 3) ? nullptr : pbwire::CheckBuffer(L, 3);
  pbcodec::WorkspaceLease ws(st->workspace);
  pbcodec::EncodeTable(L, plan, m, 5, 2, *ws);
  // A reference into the leased workspace: the bytes must be copied to the buffer or to a Lua
  // string before `ws` goes out of scope.
  const pbcodec::Sink& out = ws->sink;
  // Exactly INT_MAX bytes still pass, one more throws. The test precedes the append, so a message
  // that is too large leaves the caller's buffer as it was.
  if (out.size() > static_cast<size_t>(INT_MAX))
    throw Error("encode '" + m.dotted + "': message larger than 2 GiB");
  if (into != nullptr) {
    into->data.append(out.chars(), out.size());
    // Cuts the stack back to the buffer in slot 3, which makes the buffer itself the return value.
    lua_settop(L, 3);
    return 1;
  }
  lua_pushlstring(L, out.chars(), out.size());
  return 1;
}

int Decode(lua_State* L) {
  // Same layout as in Encode, with the data in slot 2 and an optional table to decode into in slot
  // 3.
  lua_settop(L, 3);
  PushCurrent(L);  // slot 4 keeps the state alive, should a hook switch states meanwhile
  auto* st = static_cast<State*>(lua_touserdata(L, 4));
  std::shared_ptr<const void> pin = st->schema.Pin();
  const pbplan::Plan& plan = st->schema.plan();
  const pbplan::Message& m = ResolveMessage(L, st, 4, 1);  // keys in slot 5
  // nil counts as zero bytes and decodes like an empty message.
  std::string_view data = lua_isnil(L, 2) ? std::string_view() : pbwire::ArgBytes(L, 2, "decode data");
  if (!lua_isnil(L, 3) && !lua_istable(L, 3))
    throw Error(std::string("decode: table expected as argument 3, got ") + pbwire::TypeName(L, 3));
  // Tested before the copy below, so oversized data is refused without duplicating it.
  if (data.size() > static_cast<size_t>(INT_MAX)) throw Error("decode: data larger than 2 GiB");
  // A buffer's or slice's bytes could change under a hook; a Lua string cannot.
  std::string copy;
  if (!lua_isnil(L, 2) && lua_type(L, 2) != LUA_TSTRING) {
    copy.assign(data);
    // The view now points into `copy`, which must therefore stay in scope until DecodeBytes
    // returns. A Lua string needs no copy, as slot 2 keeps it referenced.
    data = copy;
  }
  bool fresh = lua_isnil(L, 3);
  if (fresh) {
    lua_createtable(L, 0, pbcodec::TableHint(m));
  } else {
    // A duplicate on top puts the target in slot 6, just where a new table would be, so the code
    // after this need not tell the cases apart.
    lua_pushvalue(L, 3);
  }
  pbcodec::WorkspaceLease ws(st->workspace);
  pbcodec::DecodeBytes(L, st, 4, plan, m, 5, data, fresh, *ws);
  return 1;
}

// A map<K, V> field is backed by a generated entry message that carries the map_entry option; this
// is how such types are told from declared ones.
const char* KindOf(const gp::Descriptor* d) {
  return d->options().map_entry() ? "map" : "message";
}

// Pushes exactly three values, the width that the rows built by Types and CollectTypeRows are
// given.
void PushTypeInfo(lua_State* L, const std::string& full, const std::string& base, const char* kind) {
  std::string dotted = Dotted(full);
  lua_pushlstring(L, dotted.data(), dotted.size());
  lua_pushlstring(L, base.data(), base.size());
  lua_pushstring(L, kind);
}

// Iterator over a Lua array of arrays: each call returns the next row's values.
int RowIter(lua_State* L) {
  // Upvalue 2 holds the number of the row returned last, starting at 0, so the first call reads
  // row 1. It is not advanced past the end, so further calls keep returning nothing.
  auto i = static_cast<int>(lua_tonumber(L, lua_upvalueindex(2))) + 1;
  lua_rawgeti(L, lua_upvalueindex(1), i);
  if (lua_isnil(L, -1)) return 0;
  lua_pushnumber(L, i);
  lua_replace(L, lua_upvalueindex(2));
  int row = lua_gettop(L);
  // The width is carried separately because a row may contain nils, for example a field without a
  // default, and the length of a Lua table with holes is not reliable.
  auto n = static_cast<int>(lua_tonumber(L, lua_upvalueindex(3)));
  luaL_checkstack(L, n, "pb iterator");
  for (int k = 1; k <= n; ++k) lua_rawgeti(L, row, k);
  return n;
}

// The closure keeps the rows table alive and its position to itself. The rows were collected
// beforehand, so schema changes during a loop do not disturb it.
void PushRowIter(lua_State* L, int rows_idx, int width) {
  lua_pushvalue(L, rows_idx);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, width);
  lua_pushcclosure(L, RowIter, 3);
}

// Expects the `width` values on top of the stack, starting at `first`, with `rows` an absolute
// index below them. It copies them into a new row, appends that and pops them: with first = 4 and
// width = 3, slots 4 to 6 are consumed and the top is 3 again.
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
  // A type the schema does not find by name gets no row of its own, yet its nested types are still
  // visited and judged one by one.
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
  // Builds the full list before returning the iterator; CollectTypeRows handles messages and
  // whatever is nested in them, which leaves only top-level enums for the second loop.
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

// An unknown type yields no values, whereas Fields and Field throw, so scripts can use this to ask
// whether a type exists.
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
void PushFieldInfo(lua_State* L, const gp::FieldDescriptor* f) {
  lua_pushlstring(L, f->name().data(), f->name().size());
  lua_pushnumber(L, f->number());
  // Message and enum fields report the dotted name of their type, such as ".pkg.Msg"; other fields
  // report the scalar's name, such as "int32".
  if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) {
    lua_pushstring(L, Dotted(f->message_type()->full_name()).c_str());
  } else if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_ENUM) {
    lua_pushstring(L, Dotted(f->enum_type()->full_name()).c_str());
  } else {
    lua_pushstring(L, gp::FieldDescriptor::TypeName(f->type()));
  }
  // True only for a default written in the schema. Going through the proto form gives the default
  // as text for every field type, so a default of 5 reaches the script as the string "5".
  if (f->has_default_value()) {
    gp::FieldDescriptorProto proto;
    f->CopyTo(&proto);
    lua_pushlstring(L, proto.default_value().data(), proto.default_value().size());
  } else {
    lua_pushnil(L);
  }
  // Packed has to be tested first: a packed field is also repeated and would otherwise be reported
  // as such.
  const char* label = f->is_packed()     ? "packed"
                      : f->is_repeated() ? "repeated"
                      : f->is_required() ? "required"
                                         : "optional";
  lua_pushstring(L, label);
  // real_containing_oneof skips the synthetic oneof that a proto3 `optional` field gets. The index
  // is shifted to start at 1, as Lua indices do.
  if (const gp::OneofDescriptor* o = f->real_containing_oneof()) {
    lua_pushlstring(L, o->name().data(), o->name().size());
    lua_pushnumber(L, o->index() + 1);
  } else {
    // Both nils are needed to keep the count at seven, which AddRow and Field rely on.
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
      PushFieldInfo(L, d->field(i));
      AddRow(L, rows, first, 7, &count);
    }
    PushRowIter(L, rows, 7);
    return 1;
  }
  if (const gp::EnumDescriptor* e = st->schema.FindEnum(name)) {
    // Values that share a number through aliasing each get their own row.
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
    // The Lua type decides, not the content: 3 is looked up as a field number, the string "3" as a
    // field name.
    const gp::FieldDescriptor* f = lua_type(L, 2) == LUA_TNUMBER
                                       ? d->FindFieldByNumber(static_cast<int>(lua_tonumber(L, 2)))
                                       : d->FindFieldByName(ArgName(L, 2));
    // A missing member of a known type yields no values; only an unknown type is an error.
    if (f == nullptr) return 0;
    PushFieldInfo(L, f);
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
  // Maps in both directions: a number gives the name, a string gives the number. With aliased
  // values, the first one defined supplies the name.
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
  // The argument count, not nil, separates reading from setting, so pb.defaults(type, nil) goes on
  // to the code below and drops the table.
  if (lua_gettop(L) < 2) {
    PushCurrent(L);
    std::shared_ptr<const void> pin = st->schema.Pin();
    int index = st->schema.PlanIndex(d);
    if (index < 0) throw Error("type '" + key + "' has no codec plan");
    const pbplan::Plan& plan = st->schema.plan();
    // The state was pushed last apart from nothing else, so lua_gettop is its absolute slot, which
    // stays right while PushDefaults pushes more.
    pbcodec::PushDefaults(L, st, lua_gettop(L), plan, plan.messages[static_cast<size_t>(index)]);
    return 1;
  }
  if (!lua_isnil(L, 2) && !lua_istable(L, 2))
    throw Error(std::string("pb.defaults: table or nil expected, got ") + pbwire::TypeName(L, 2));
  // The script still holds the table it passes in and is handed the former one, so either can be
  // changed from outside.
  st->defaults_exposed = true;
  PushEnv(L, "defaults");
  // The old value is fetched before the new one is stored and is left on top as the result. At the
  // store, -3 is the "defaults" table, below the old and the new value.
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
  // An explicit nil counts as an argument: pb.hook(type) leaves three values here, pb.hook(type,
  // nil) four, so only the latter removes the hook.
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
  // Names are applied from left to right, so of two that set the same option the later one wins.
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
  // PushDefaults compares this with its cache stamp, so default tables computed under the former
  // options are discarded at the next request.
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
  // PushCurrent accepts any userdata it finds in the box, so foreign userdata has to be turned
  // away here.
  if (!lua_isnil(L, 1) && ToState(L, 1) == nullptr)
    throw Error(std::string("pb.state: pb.State or nil expected, got ") + pbwire::TypeName(L, 1));
  PushCurrent(L);  // the old one, returned
  if (lua_isnil(L, 1)) {
    NewState(L);
  } else {
    lua_pushvalue(L, 1);
  }
  // Pops the new state into the box and leaves the old one on top. That stack slot keeps the old
  // state alive even if the box held its last reference.
  lua_rawseti(L, lua_upvalueindex(1), 1);
  return 1;
}

int ToHexFn(lua_State* L) {
  std::string_view data = pbwire::ArgBytes(L, 1, "pb.tohex");
  size_t begin, end;
  // `begin` and `end` form a half-open range within the data: 1 and 3 select the two bytes at
  // offsets 1 and 2.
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
  // Values to pack start at argument 2, right after the format.
  pbwire::PackFormat(L, out, std::string_view(fmt, len), 2);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int UnpackFn(lua_State* L) {
  std::string_view data = pbwire::ArgBytes(L, 1, "pb.unpack");
  size_t len = 0;
  const char* fmt = luaL_checklstring(L, 2, &len);
  size_t pos = 0;
  // The return value is passed on as the number of Lua results, so it must match what was pushed.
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
  // Compares by content, since `name` is a std::string. A type without an entry, such as "group",
  // yields no values.
  for (const auto& [type, fmt] : kFormats) {
    if (name == type) {
      lua_pushstring(L, fmt);
      return 1;
    }
  }
  return 0;
}

// The functions reach the state through upvalue 1, so they must be registered by the loop in
// luaopen_pb; a plain luaL_register would give them no upvalue. The null entry ends that loop.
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
  // One box per Lua state, so that every opening of the module shares the current state.
  lua_getfield(L, LUA_REGISTRYINDEX, pbmod::kBoxKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setfield pops the copy, leaving the box itself on the stack as in the case where it
    // already existed.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, pbmod::kBoxKey);
  }
  int box = lua_gettop(L);
  lua_rawgeti(L, box, 1);
  bool has_state = lua_isuserdata(L, -1);
  lua_pop(L, 1);
  if (!has_state) {  // the state exists from the start
    pbmod::NewState(L);
    lua_rawseti(L, box, 1);
  }
  lua_newtable(L);
  for (const luaL_Reg* r = pbmod::kPbFuncs; r->name; ++r) {
    // Becomes upvalue 1 of the closure, the place where PushCurrent and StateFn look for the box.
    // All functions share this one table, so a state switch is seen by all of them at once.
    lua_pushvalue(L, box);
    lua_pushcclosure(L, r->func, 1);
    lua_setfield(L, -2, r->name);
  }
  // The closures hold the box now; removing it leaves the module table on top to be returned.
  lua_remove(L, box);
  pbwire::RecordLoaded(L, "pb");
  return 1;
}
