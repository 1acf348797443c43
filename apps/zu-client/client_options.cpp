#include "client_options.h"

#include <charconv>
#include <cmath>

namespace client {
namespace {

bool ParseNumber(const std::string& text, double& out) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseInteger(const std::string& text, std::int64_t& out) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

bool ParseClientOptions(const std::vector<std::string>& args, ClientOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = flag + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (flag == "--help" || flag == "-h") {
      options.help = true;
    } else if (flag == "--fail-on-error") {
      options.failOnError = true;
    } else if (flag == "--virtual-clock") {
      options.virtualClock = true;
    } else if (flag == "--data") {
      if (!value(text)) return false;
      if (text.empty()) {
        error = "--data needs a folder";
        return false;
      }
      options.dataPath = text;
    } else if (flag == "--content") {
      if (!value(text)) return false;
      if (text.empty()) {
        error = "--content needs a folder";
        return false;
      }
      options.contentPath = text;
    } else if (flag == "--fps") {
      if (!value(text)) return false;
      double fps = 0;
      if (!ParseNumber(text, fps) || fps <= 0 || fps > 10000) {
        error = "--fps needs a number of frames per second above 0 and at most 10000 (got \"" + text + "\")";
        return false;
      }
      options.fps = fps;
    } else if (flag == "--frame-pace") {
      if (!value(text)) return false;
      double pace = 0;
      if (!ParseNumber(text, pace) || pace < 0 || pace > 10) {
        error = "--frame-pace needs a number of seconds from 0 to 10 (got \"" + text + "\")";
        return false;
      }
      options.framePace = pace;
    } else if (flag == "--frames") {
      if (!value(text)) return false;
      std::int64_t frames = 0;
      if (!ParseInteger(text, frames) || frames < 0) {
        error = "--frames needs a whole number of 0 or more (got \"" + text + "\")";
        return false;
      }
      options.frames = frames;
    } else if (flag == "--seconds") {
      if (!value(text)) return false;
      double seconds = 0;
      if (!ParseNumber(text, seconds) || seconds < 0) {
        error = "--seconds needs a number of 0 or more (got \"" + text + "\")";
        return false;
      }
      options.seconds = seconds;
    } else {
      error = "unknown option \"" + flag + "\" (see --help)";
      return false;
    }
  }
  if (!options.help && options.contentPath.empty()) {
    error = "no content was given: --content DIR names a folder that zu-content build wrote (see --help)";
    return false;
  }
  return true;
}

std::string ClientHelpText() {
  return "Usage: zu-client [options]\n"
         "Runs the headless game client: boots the engine, runs its load hooks, loads the\n"
         "first scene and runs frames until a limit is reached or the application quits.\n"
         "\n"
         "  --data DIR        persistent data folder (preferences, downloads, databases);\n"
         "                    created when missing. Default: ./zu-data\n"
         "  --content DIR     built-in content folder (read only), as zu-content build\n"
         "                    writes it. Required\n"
         "  --virtual-clock   advance time by exactly 1/fps per frame, as fast as possible,\n"
         "                    instead of following the wall clock; local reads (content,\n"
         "                    configuration, cached bundles) finish by the next frame, so a\n"
         "                    run that needs no network is the same on every machine\n"
         "  --fps N           frames per second, above 0 and at most 10000 (default 60)\n"
         "  --frame-pace S    with --virtual-clock: let each frame take at least S seconds of\n"
         "                    wall time (0 to 10), so network transfers and sockets keep up;\n"
         "                    local reads need no pace (default 0)\n"
         "  --frames N        stop after N frames\n"
         "  --seconds S       stop after S seconds of (unscaled) game time\n"
         "  --fail-on-error   exit with status 1 when any error or exception was logged, or\n"
         "                    when the content's \"main\" never ran\n"
         "  --help            this text\n"
         "\n"
         "The first scene holds the launch object, which boots the content's scripts\n"
         "(ZuMain/zu_main and its \"main\"). Without --frames or --seconds the client runs\n"
         "until it quits or gets SIGINT/SIGTERM. When the run ends, every component is told\n"
         "the application quits, the scene objects are destroyed, one summary line (frames,\n"
         "seconds, errors logged, the frame \"main\" ran after) is printed and the program\n"
         "exits with status 0 (see --fail-on-error). A run that ended before \"main\" ran\n"
         "is not a clean exit.\n"
         "\n"
         "A script that does not return after SIGINT/SIGTERM is interrupted a second later\n"
         "(it raises \"interrupted\") and the program exits with 128 + the signal; a second\n"
         "signal ends it at once. Exit status 1: the run could not start, or --fail-on-error\n"
         "saw errors; 2: bad options.\n";
}

}  // namespace client
