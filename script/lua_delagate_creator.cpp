#include "script/lua_delagate_creator.h"

#include <functional>
#include <utility>

#include "lua/stack.h"

namespace ZuFramework {

namespace {

template <class... A>
ui::UIActionPtr<A...> Wrap(lua::LuaFunctionPtr func) {
  return ui::MakeAction(std::function<void(A...)>([func = std::move(func)](A... args) {
    if (func) func->Call(args...);
  }));
}

}  // namespace

ui::UIActionPtr<> LuaDelagateCreator::Void(lua::LuaFunctionPtr func) {
  return Wrap<>(std::move(func));
}
ui::UIActionPtr<bool> LuaDelagateCreator::Bool(lua::LuaFunctionPtr func) {
  return Wrap<bool>(std::move(func));
}
ui::UIActionPtr<float> LuaDelagateCreator::Float(lua::LuaFunctionPtr func) {
  return Wrap<float>(std::move(func));
}
ui::UIActionPtr<double> LuaDelagateCreator::Double(lua::LuaFunctionPtr func) {
  return Wrap<double>(std::move(func));
}
ui::UIActionPtr<engine::Vector2> LuaDelagateCreator::Vector2(lua::LuaFunctionPtr func) {
  return Wrap<engine::Vector2>(std::move(func));
}
ui::UIActionPtr<engine::Vector3> LuaDelagateCreator::Vector3(lua::LuaFunctionPtr func) {
  return Wrap<engine::Vector3>(std::move(func));
}
ui::UIActionPtr<std::string> LuaDelagateCreator::String(lua::LuaFunctionPtr func) {
  return Wrap<std::string>(std::move(func));
}
ui::UIActionPtr<engine::Object*> LuaDelagateCreator::Object(lua::LuaFunctionPtr func) {
  return Wrap<engine::Object*>(std::move(func));
}

}  // namespace ZuFramework
