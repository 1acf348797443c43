// The attribution plugin's preference keys, all read and written through
// ZuPlayerPrefs.
//
//   std::string uuid = ZuPlayerPrefs::GetString(WoxPrefsKey::UUID);
#pragma once

namespace ZuFramework {

struct WoxPrefsKey {
  static constexpr const char* DEVICE_TOKEN = "Wox.DEVICE_TOKEN";
  static constexpr const char* ADJUST_ID = "Wox.ADJUST_ID";
  static constexpr const char* GOOGLE_ADID = "Wox.GOOGLE_ADID";
  static constexpr const char* IDFV = "Wox.IDFV";  // no operation of this build
  static constexpr const char* IDFA = "Wox.IDFA";
  static constexpr const char* OAID = "Wox.OAID";  // no operation of this build
  static constexpr const char* UUID = "Wox.UUID";
  static constexpr const char* LAST_LOGIN_TYPE = "Wox.LAST_LOGIN_TYPE";  // no operation of this build
};

}  // namespace ZuFramework
