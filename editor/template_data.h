// Items saved under a name as templates: globally ("Templates/TemplateGlobal.json")
// or per level ("Templates/TemplatePrivate<n>.json"); no Lua copy.
//
//   TemplateGlobal& global = TemplateDataManager::Instance()->tempGlobal();
//   global.SaveTemplate("big block", item->Clone());   // takes TemplateGlobal::TemplateID
//   global.DeleteTemplate(global.templateList.back()->templateID);
//   global.SaveData();
//
// Each class counts ids in TemplateID, starting at 1 in every process and
// never stored. Reading a list moves its class's counter past the largest id
// it holds, so ids stay unique across runs and deleting by id removes the one
// template meant. TemplatePrivate has one counter for all levels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_json.h"
#include "editor/item_data.h"
#include "editor/json_data_interface.h"

namespace ZuFramework::Editor {

struct TemplateData {
  TemplateData() = default;
  TemplateData(int id, std::string templateName, std::shared_ptr<ItemData> itemData)
      : templateID(id), itemData(std::move(itemData)), templateName(std::move(templateName)) {}

  int templateID = 0;
  std::shared_ptr<ItemData> itemData;
  std::string templateName;
};

void to_json(Json& j, const TemplateData& data);
void from_json(const Json& j, TemplateData& data);

// The shape both template lists share; Derived gives each its own counter.
template <class Derived>
class TemplateList : public JsonDataInterface {
 public:
  // The next id this class hands out; not written to any file.
  static inline int TemplateID = 1;

  std::vector<std::shared_ptr<TemplateData>> templateList;
  std::string fileName;

  // Empties the list and sets the file name; nothing is written.
  void Init(const std::string& name) {
    templateList.clear();
    fileName = name;
  }
  void SaveTemplate(const std::string& name, std::shared_ptr<ItemData> itemData) {
    templateList.push_back(std::make_shared<TemplateData>(TemplateID++, name, std::move(itemData)));
  }
  // Removes the first template of that id; nothing when there is none.
  void DeleteTemplate(int id) {
    for (auto it = templateList.begin(); it != templateList.end(); ++it) {
      if (*it && (*it)->templateID == id) {
        templateList.erase(it);
        return;
      }
    }
  }
  // Writes the list (no Lua copy).
  void SaveData() override;
  // After a read: the counter moves past the largest id of the list.
  void OnAfterDeserialize() const {
    for (const auto& data : templateList) {
      if (data && data->templateID >= TemplateID) TemplateID = data->templateID + 1;
    }
  }
};

class TemplateGlobal : public TemplateList<TemplateGlobal> {};
class TemplatePrivate : public TemplateList<TemplatePrivate> {};

extern template class TemplateList<TemplateGlobal>;
extern template class TemplateList<TemplatePrivate>;

template <class Derived>
void to_json(Json& j, const TemplateList<Derived>& list) {
  j = Json::object();
  j["templateList"] = Json::array();
  for (const auto& data : list.templateList) {
    Json record;
    to_json(record, data ? *data : TemplateData{});
    j["templateList"].push_back(std::move(record));
  }
  j["fileName"] = list.fileName;
}

template <class Derived>
void from_json(const Json& j, TemplateList<Derived>& list) {
  RequireRecord(j, "a template list");
  ReadMember(j, "templateList", list.templateList);
  ReadMember(j, "fileName", list.fileName);
}

}  // namespace ZuFramework::Editor
