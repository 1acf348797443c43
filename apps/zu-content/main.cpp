// zu-content: builds content for zu-client and for the content server.
#include <iostream>
#include <string>

#include "content_builder.h"

namespace {

// Printed to standard output for --help, with exit code 0, and to standard error after an unknown
// option or a wrong set of positional arguments, with exit code 2.
constexpr const char* kUsage =
    "Usage: zu-content build SOURCE OUT [options]\n"
    "       zu-content serve-tree SOURCE OUT [options]\n"
    "\n"
    "  build       writes a built-in content folder that zu-client --content OUT runs\n"
    "  serve-tree  writes the same content as a content server's folder\n"
    "\n"
    "Options:\n"
    "  --lua-scripts DIR  the binding layer's own scripts (default: the build's platform/lua/scripts)\n"
    "  --platform NAME    platform folder of the server's patch root (default: Android)\n"
    "  --timestamp TEXT   time stamp of the build record, written as given: any text without\n"
    "                     \"|\" or control characters (default: the current UTC time)\n"
    "  --help             this text\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  zucontent::ContentOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Captures i by reference, so taking the value also moves the loop past it: with "--platform"
    // at index 3 it returns argv[4] and leaves i at 4. The next argument is taken as it stands,
    // even if it begins with "--".
    auto value = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) throw zucontent::ContentError(std::string(flag) + " needs a value");
      return argv[++i];
    };
    try {
      if (arg == "--help" || arg == "-h") {
        std::cout << kUsage;
        return 0;
      } else if (arg == "--lua-scripts") {
        options.luaScripts = value("--lua-scripts");
      } else if (arg == "--platform") {
        options.platformFolder = value("--platform");
      } else if (arg == "--timestamp") {
        options.timeStamp = value("--timestamp");
        // An empty timeStamp in the options means the current UTC time, so an explicit empty text
        // is refused here instead of silently becoming that default.
        if (options.timeStamp.empty()) throw zucontent::ContentError("--timestamp needs a text");
      } else if (arg.starts_with("--")) {
        std::cerr << "zu-content: unknown option " << arg << "\n" << kUsage;
        return 2;
      } else {
        positional.push_back(arg);
      }
    } catch (const std::exception& e) {
      std::cerr << "zu-content: " << e.what() << "\n";
      return 2;
    }
  }
  // Options may stand before, between or after the three positional arguments, since they were
  // taken out above.
  if (positional.size() != 3 || (positional[0] != "build" && positional[0] != "serve-tree")) {
    std::cerr << kUsage;
    return 2;
  }
  options.source = positional[1];
  options.out = positional[2];
  try {
    auto summary =
        positional[0] == "build" ? zucontent::BuildContent(options) : zucontent::BuildServeTree(options);
    // Notes go to standard error, which keeps standard output to the one summary line.
    for (const auto& note : summary.notes) std::cerr << "zu-content: " << note << "\n";
    std::cout << "zu-content: " << positional[0] << " " << options.out.string() << ": " << summary.scripts
              << " scripts, " << summary.assets << " package assets, " << summary.resources << " resources, "
              << summary.configs << " configuration files, " << summary.bundles << " bundles\n";
    return 0;
  } catch (const std::exception& e) {
    // A failed build exits with 1, which lets a calling script tell it from a command line
    // mistake, 2.
    std::cerr << "zu-content: " << e.what() << "\n";
    return 1;
  }
}
