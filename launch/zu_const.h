// Fixed names of the launch and content subsystem: the configuration folder,
// the built-in configuration list and its manifest key.
//
//   std::string list = std::string(ZuConst::ConfigFolder) + "/" + ZuConst::ConfigManifestName;
//   const std::string& key = ZuConst::ConfigKey;   // "config_md5"
#pragma once

#include "core/zu_file_utils.h"

namespace ZuFramework {

class ZuConst {
 public:
  // Folder of configuration files, under the persistent data folder and
  // under the built-in content folder alike.
  static constexpr const char* ConfigFolder = "Config";
  // The built-in configuration list (a JSON object) in that folder.
  static constexpr const char* ConfigManifestName = "ConfigManifest.txt";
  // Member of the built-in list naming the built-in copy of the remote manifest.
  static constexpr const char* ConfigKey = "config_md5";

  // The text encoding of files the framework writes: UTF-8 without a
  // byte-order mark.
  static constexpr ZuFileUtils::TextEncoding UTF8NoBom = ZuFileUtils::TextEncoding::UTF8;
};

}  // namespace ZuFramework
