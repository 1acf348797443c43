// zu-level-editor: edits the level editor's data folder from commands, one
// editing session per run.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "level_editor_tool.h"

namespace {

// Turns the command line into one ordered list of commands and runs them in a single editing
// session until one throws. Commands given as arguments come first, then the script's lines, each
// labelled with its origin for error messages. The script is read completely before the session
// starts, and logging is routed before the tool is built. The exit status is 2 for wrong usage, 1
// for an unreadable script, a failed start or a failed command, and 0 otherwise.
constexpr const char* kUsage =
    "Usage: zu-level-editor --root DIR [--script FILE|-] [--verbose] [COMMAND ...]\n"
    "\n"
    "Opens one editing session on the data folder DIR and runs each COMMAND (one\n"
    "argument each, quoted when it has words), then every line of the script.\n"
    "The first error is printed with the command and ends the run with status 1.\n"
    "\n"
    "Options:\n"
    "  --root DIR     the data folder (LevelEditor/JsonData, Scripts/Lua/Game/LevelDatas)\n"
    "  --script FILE  one command a line; - reads standard input; # starts a comment\n"
    "  --verbose      also print the log lines of the session (warnings and errors always)\n"
    "  --help         this text\n"
    "\n"
    "Commands (docs/level-editor.md):\n"
    "  levels | create-level | enter [N]\n"
    "  show | rename NAME | resize ROWS COLS | select ROW COL | key W|A|S|D ...\n"
    "  cell none|empty|item | no-cell on|off | place ID LEVEL | picker close | clear\n"
    "  template apply|delete global|private ID | drop ROW COL TO_ROW TO_COL\n"
    "  blocks | zoom in|out | pan X Y | frame SECONDS | save | back\n"
    "  item | item level N | item web on|off | item type TYPE | item block-change ID LEVEL\n"
    "  item delete | block-spawn add ID LEVEL WEIGHT [web] | block-spawn change N ID LEVEL WEIGHT [web]\n"
    "  block-spawn remove N | block-spawn weight N TEXT\n"
    "  template save global|private [NAME] | template list\n"
    "  spawners | spawner ID LEVEL | spawn show | spawn add SIDE ID LEVEL WEIGHT [web]\n"
    "  spawn change SIDE N ID LEVEL WEIGHT [web] | spawn remove SIDE N | spawn weight SIDE N TEXT\n"
    "  spawn set SIDE MAX PER INTERVAL | spawn clear SIDE | spawn clear-views SIDE\n"
    "  (SIDE is active or passive)\n";

// An empty root means the option was not given and is refused; an empty script means there is none
// to read.
struct Options {
  std::string root;
  std::string script;
  bool verbose = false;
  std::vector<std::string> commands;
};

// One command of the run, with where it came from for error lines.
struct Command {
  // Either "argument 2" or a script position such as "script.txt:4".
  std::string where;
  std::string text;
};

// Flushes standard output first, so that when both streams go to one place the results of earlier
// commands stand before the error. Returns the exit status for main to pass on.
int Fail(const std::string& where, const std::string& command, const std::string& message) {
  std::cout.flush();
  std::cerr << "zu-level-editor: " << where << ": " << command << ": " << message << "\n";
  return 1;
}

// Warnings and errors of the session always reach standard error; plain log
// lines (the Lua export logs every text it converts) only with --verbose.
void RouteConsole(bool verbose) {
  // The console's own standard error output is switched off, or lines would appear there twice
  // once the handler below prints them.
  engine::Console::SetStderrEnabled(false);
  // The flag is captured by value because the handler stays registered after this function has
  // returned.
  engine::Console::messageReceivedThreaded().Add([verbose](const engine::ConsoleMessage& line) {
    if (line.type == engine::LogType::Log && !verbose) return;
    std::cerr << engine::ToString(line.type) << ": " << line.message << "\n";
  });
}

// Appends to the list, so script lines follow the argument commands. It returns false only when
// the file cannot be opened.
bool ReadScript(const std::string& script, std::vector<Command>& commands) {
  std::ifstream file;
  if (script != "-") {
    file.open(script);
    if (!file) return false;
  }
  // Both branches are lvalues of istream or a class derived from it, so the reference binds to the
  // stream itself without a copy.
  std::istream& in = script == "-" ? std::cin : file;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Blank and comment lines are kept as commands too, so the third line of the file is always
    // labelled ":3".
    commands.push_back({script + ":" + std::to_string(number), line});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value so the loop does not read it again as a command. Whatever follows
    // is taken, even another option; null means the option was last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--root" || arg == "--script") {
      const char* given = value();
      if (!given) {
        std::cerr << "zu-level-editor: " << arg << " needs a value\n" << kUsage;
        return 2;
      }
      (arg == "--root" ? options.root : options.script) = given;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg.starts_with("--")) {
      // Only a double dash marks an unknown option; any other word not matched above is kept as a
      // command.
      std::cerr << "zu-level-editor: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      options.commands.push_back(arg);
    }
  }
  if (options.root.empty()) {
    std::cerr << "zu-level-editor: --root DIR is needed\n" << kUsage;
    return 2;
  }

  std::vector<Command> commands;
  for (std::size_t i = 0; i < options.commands.size(); ++i) {
    // Numbers count commands alone: in "--root data enter show", show is argument 2.
    commands.push_back({"argument " + std::to_string(i + 1), options.commands[i]});
  }
  // With "-" this reads standard input to its end before the first command runs.
  if (!options.script.empty() && !ReadScript(options.script, commands)) {
    return Fail(options.script, "--script", "cannot read the script");
  }

  // Done before the tool is built, so messages logged while it starts follow the same rule.
  RouteConsole(options.verbose);
  std::unique_ptr<zuleveleditor::LevelEditorTool> tool;
  try {
    tool = std::make_unique<zuleveleditor::LevelEditorTool>(options.root, std::cout);
  } catch (const std::exception& e) {
    return Fail(options.root, "start", e.what());
  }
  for (const Command& command : commands) {
    try {
      tool->Run(command.text);
    } catch (const std::exception& e) {
      // Leaves at the first failure. What earlier commands did is not undone here.
      return Fail(command.where, command.text, e.what());
    }
  }
  return 0;
}
