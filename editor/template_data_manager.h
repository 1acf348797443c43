// The store of the global templates and the current level's private ones.
//
//   TemplateDataManager* templates = TemplateDataManager::Instance();
//   templates->LoadPrivateTemplate(3)->SaveTemplate("corner", item->Clone());
//   templates->tempGlobal().SaveTemplate("block", block->Clone());
//   templates->SaveData();   // the global list, then the private one if loaded
//
// A list without a file is made empty and written only by the next save.
#pragma once

#include <memory>
#include <optional>

#include "editor/template_data.h"

namespace ZuFramework::Editor {

class TemplateDataManager {
 public:
  static TemplateDataManager* Instance();
  static void ResetForTests();

  std::shared_ptr<TemplatePrivate> tempPrivate;  // the current level's; null until loaded

  // Read from "Templates/TemplateGlobal.json" on first use.
  TemplateGlobal& tempGlobal();
  // Reads (or makes) the level's private list and makes it tempPrivate.
  std::shared_ptr<TemplatePrivate> LoadPrivateTemplate(int level);
  void SaveData();

 private:
  TemplateDataManager() = default;

  std::optional<TemplateGlobal> _tempGlobal;

  static std::unique_ptr<TemplateDataManager> instance_;
};

}  // namespace ZuFramework::Editor
