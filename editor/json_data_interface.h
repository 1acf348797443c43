// The records that the level editor stores as files of their own: each knows
// its file name and writes itself through JsonFileUtils.
//
//   void Store(JsonDataInterface& record) { record.SaveData(); }
#pragma once

namespace ZuFramework::Editor {

class JsonDataInterface {
 public:
  virtual ~JsonDataInterface() = default;
  virtual void SaveData() = 0;

 protected:
  JsonDataInterface() = default;
  JsonDataInterface(const JsonDataInterface&) = default;
  JsonDataInterface& operator=(const JsonDataInterface&) = default;
  JsonDataInterface(JsonDataInterface&&) = default;
  JsonDataInterface& operator=(JsonDataInterface&&) = default;
};

}  // namespace ZuFramework::Editor
