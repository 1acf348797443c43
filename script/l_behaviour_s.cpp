/*
 * Turns a script's header comment into typed arguments and passes their values to the Lua
 * instance. At authoring time ParseLuaFile reads the file, ParseLuaHeader makes an ActionArg of
 * each argument line through InitArgItem, and MergeArgs fits these into argExportList. Later
 * addExportArgs walks that list alone, so it does not need the file. Values already set survive a
 * new parse, since arguments are matched by name.
 */
#include "script/l_behaviour_s.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "engine/component.h"
#include "engine/console.h"
#include "engine/read_whole_file.h"
#include "lua/stack.h"
#include "script/descriptor_text.h"

namespace ZuFramework {

namespace {

std::filesystem::path& ProjectDataFolder() {
  static std::filesystem::path folder;
  return folder;
}

using descriptor_text::Trim;

// Returns at least one piece and keeps empty ones: "a,,b" split at a comma gives "a", "" and "b".
// The separator must not be empty, or the search would never move on.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A flag as written ("true", "False"); any other text reads as false.
bool ReadFlag(const std::string& text) {
  return Lower(Trim(text)) == "true";
}

// A number as written; text that is not one reads as 0.
float ReadNumber(const std::string& text) {
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  return end != text.c_str() ? value : 0.0f;
}

// Needs at least three pieces: description, name and type. "Columns columns float 3" gives a Float
// named columns with the value 3. A string's value is the fourth piece alone, so it ends at the
// first space.
ActionArg InitArgItem(const std::vector<std::string>& pieces, const std::string& funcDesc) {
  ActionArg arg;
  arg.argDesc = pieces[0];
  arg.argName = pieces[1];
  const std::string& written = pieces[2];
  std::string type = Lower(written);
  bool hasValue = pieces.size() > 3;
  if (type == "bool") {
    arg.argType = ArgTypeDef::Boolean;
    // A flag written without a value starts as true, not false.
    arg.argValueBool = hasValue ? ReadFlag(pieces[3]) : true;
  } else if (type == "float") {
    arg.argType = ArgTypeDef::Float;
    arg.argValueFloat = hasValue ? ReadNumber(pieces[3]) : 0.0f;
  } else if (type == "string") {
    arg.argType = ArgTypeDef::String;
    arg.argValueString = hasValue ? pieces[3] : std::string();
  } else if (type == "int") {
    arg.argType = ArgTypeDef::Int;
  } else if (type == "gameobject") {
    arg.argType = ArgTypeDef::GameObject;
  } else if (type == "object") {
    arg.argType = ArgTypeDef::Object;
  } else if (type == "gameobjectlist") {
    arg.argType = ArgTypeDef::GameObjectList;
  } else if (type == "scenecommand") {
    arg.argType = ArgTypeDef::SceneCommand;
  } else if (type == "enum") {
    arg.argType = ArgTypeDef::Enum;
    // All pieces from the fourth on are options: "Mode mode enum grid list" gives grid and list,
    // with neither chosen yet.
    arg.paramList.assign(pieces.begin() + 3, pieces.end());
    if (arg.paramList.empty()) {
      engine::Console::Error("desc:" + funcDesc + "的参数类型异常, stringselect 没有填写可选项");
    }
  } else {
    arg.argType = ArgTypeDef::Object;
    engine::Console::Error("desc:" + funcDesc + "的参数类型异常, argType = " + written);
  }
  return arg;
}

}  // namespace

LuaFileHeader ParseLuaHeader(const std::string& text, const std::string& funcDescForMessages) {
  LuaFileHeader header;
  if (text.rfind("--[[", 0) != 0) return header;
  std::size_t end = text.find("]]--");
  // This form is tried only when the first occurs nowhere in the text.
  if (end == std::string::npos) end = text.find("]] --");
  if (end == std::string::npos) return header;
  header.found = true;
  // Arguments are seen only when the header's lines end in CR LF.
  std::vector<std::string> lines = Split(text.substr(0, end), "\r\n");
  std::string funcDesc = funcDescForMessages;
  if (lines[0].size() >= 4) {
    header.funcDesc = lines[0].substr(4);
    funcDesc = *header.funcDesc;
  }
  // The last piece is what stands before the end marker, so it is left out; an argument written on
  // that line is not read.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::vector<std::string> pieces = Split(lines[i], " ");
    if (pieces.size() < 3) {
      engine::Console::Error("desc:" + funcDesc + "的参数解析异常, 字符串为" + lines[i]);
      // The first bad line ends the parse; arguments before it are kept.
      break;
    }
    header.args.push_back(InitArgItem(pieces, funcDesc));
  }
  return header;
}

// Kept arguments stay in the list's order, not the header's: a list of a, b, c merged with d, c, a
// becomes a, c, d.
void MergeArgs(std::vector<ActionArg>& list, const std::vector<ActionArg>& parsed) {
  auto parsedNamed = [&parsed](const std::string& name) -> const ActionArg* {
    for (const ActionArg& p : parsed) {
      if (p.argName == name) return &p;
    }
    return nullptr;
  };
  // Backwards, so that an erase does not shift the entries still to be visited.
  for (std::size_t i = list.size(); i-- > 0;) {
    const ActionArg* namesake = parsedNamed(list[i].argName);
    if (namesake == nullptr) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (namesake->argType == ArgTypeDef::Enum) {
      list[i].paramList = namesake->paramList;
    }
  }
  for (const ActionArg& p : parsed) {
    // The list grows as the loop runs, so a new name that the header has twice is added once.
    bool held =
        std::any_of(list.begin(), list.end(), [&p](const ActionArg& a) { return a.argName == p.argName; });
    if (!held) list.push_back(p);
  }
}

void LBehaviourS::SetProjectDataFolder(std::filesystem::path folder) {
  ProjectDataFolder() = std::move(folder);
}

std::filesystem::path LBehaviourS::getActionFullPath() const {
  // Joined as text, because the path operator / would drop the folder before a part that starts
  // with a slash.
  return std::filesystem::path(ProjectDataFolder().string() + "/Scripts/Lua/" + LuaFilePath);
}

void LBehaviourS::ParseLuaFile() {
  std::optional<std::string> text = engine::ReadWholeFile(getActionFullPath());
  if (!text) return;
  LuaFileHeader header = ParseLuaHeader(*text, funcDesc);
  if (!header.found) return;
  if (header.funcDesc) funcDesc = *header.funcDesc;
  MergeArgs(argExportList, header.args);
}

std::unique_ptr<engine::Component> LBehaviourS::Clone() const {
  return CloneOf(*this);
}

void LBehaviourS::RemapReferences(const engine::CloneMap& map) {
  UBehaviourS::RemapReferences(map);
  for (ActionArg& arg : argExportList) {
    arg.argValueGameObject = map.Map(arg.argValueGameObject);
    for (auto& go : arg.argValueGameObjectList) go = map.Map(go);
    arg.argValueSceneCommand = map.Map(arg.argValueSceneCommand);
  }
}

void LBehaviourS::addExportArgs(const lua::LuaTablePtr& instance, const lua::LuaFunctionPtr& add) {
  UBehaviourS::addExportArgs(instance, add);
  for (const ActionArg& arg : argExportList) {
    if (arg.argName.empty()) continue;
    std::string name = Trim(arg.argName);
    switch (arg.argType) {
      case ArgTypeDef::Boolean:
        add->Call(instance, name, arg.argValueBool);
        break;
      case ArgTypeDef::Float:
        add->Call(instance, name, arg.argValueFloat);
        break;
      case ArgTypeDef::Int:
        add->Call(instance, name, arg.argValueInt);
        break;
      case ArgTypeDef::String:
        // An unset string makes no call, but an empty one is passed.
        if (arg.argValueString) add->Call(instance, name, *arg.argValueString);
        break;
      case ArgTypeDef::GameObject:
        if (arg.argValueGameObject) add->Call(instance, name, arg.argValueGameObject.Get());
        break;
      case ArgTypeDef::Object:
        if (!IsMissing(arg.argValueObject)) add->Call(instance, name, arg.argValueObject);
        break;
      case ArgTypeDef::SceneCommand:
        if (arg.argValueSceneCommand) add->Call(instance, name, arg.argValueSceneCommand.Get());
        break;
      case ArgTypeDef::GameObjectList: {
        std::vector<engine::GameObject*> list;
        // A reference that gives null still takes its place, so later entries keep their
        // positions.
        for (const auto& go : arg.argValueGameObjectList) list.push_back(go.Get());
        add->Call(instance, name, list);
        break;
      }
      case ArgTypeDef::Enum: {
        auto at = std::find(arg.paramList.begin(), arg.paramList.end(), arg.argValueEnumStr);
        // Counted from 0: with the options grid and list, the choice list gives 1; a choice not
        // among the options gives -1.
        int index = at == arg.paramList.end() ? -1 : static_cast<int>(at - arg.paramList.begin());
        add->Call(instance, name, index);
        break;
      }
      default:
        s_logger().Error("Action ArgType not define");
        break;
    }
  }
}

}  // namespace ZuFramework
