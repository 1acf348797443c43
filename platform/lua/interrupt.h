// Stopping scripts that never return to the host (a loop without end).
//
//   lua::Interrupt::SetReachCompiledLoops(true);  // once, before the states are made (the program)
//   lua::Interrupt::Arm();                        // a watchdog thread: the running script raises
//                                                 // "interrupted"; the host call fails with LuaException
//
// While armed, a count hook on every open state raises the Lua error "interrupted" at the next Lua
// instruction, as the stand-alone interpreter answers Ctrl-C; it goes on raising in any Lua code, so a
// script's own pcall cannot keep the loop alive, until the error has unwound every Lua frame back to
// the host's protected call, which disarms it: later host calls into Lua run normally. JIT-compiled loops run
// no hooks: with SetReachCompiledLoops(true), the first state made also runs LuaJIT's profiler in line mode
// on a slow CPU-time timer, whose checks in compiled code send it back to the interpreter, where the hook
// runs. Arm and Disarm are for any thread except a signal handler (they take a lock).
#pragma once

struct lua_State;

namespace lua {

class Interrupt {
 public:
  static void Arm();
  static void Disarm();
  static bool armed();
  // How often the hook has raised "interrupted" in this process.
  static long raisedCount();

  // Whether states made from now on let compiled loops be interrupted (see above). Off by default:
  // only one state of a process can hold the profiler, and a script can then not use jit.profile.
  static void SetReachCompiledLoops(bool on);

  // The states of the process, as LuaState makes and closes them (main thread).
  static void Attach(lua_State* L);
  static void Detach(lua_State* L);
};

}  // namespace lua
