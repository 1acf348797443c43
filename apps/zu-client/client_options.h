// Command-line options of zu-client and their parser.
//
//   client::ClientOptions options;
//   std::string error;
//   if (!client::ParseClientOptions(args, options, error)) { std::cerr << error; return 2; }
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace client {

struct ClientOptions {
  std::filesystem::path dataPath;      // --data: persistent data folder
  std::filesystem::path contentPath;   // --content: built-in content folder
  bool virtualClock = false;           // --virtual-clock
  double fps = 60;                     // --fps
  double framePace = 0;                // --frame-pace: least wall seconds per virtual-clock frame
  std::optional<std::int64_t> frames;  // --frames: stop after this many frames
  std::optional<double> seconds;       // --seconds: stop after this much time
  bool failOnError = false;            // --fail-on-error: exit 1 when an error was logged
  bool help = false;                   // --help
};

// args excludes the program name. False with a message on a bad option.
bool ParseClientOptions(const std::vector<std::string>& args, ClientOptions& options, std::string& error);

std::string ClientHelpText();

}  // namespace client
