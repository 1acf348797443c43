/*
 * Holds one global template list, read on first use, and the private list of the level loaded
 * last. When a read gives nothing, an empty list with the right file name takes its place.
 */
#include "editor/template_data_manager.h"

#include <string>

#include "editor/json_file_utils.h"

namespace ZuFramework::Editor {

std::unique_ptr<TemplateDataManager> TemplateDataManager::instance_;

TemplateDataManager* TemplateDataManager::Instance() {
  if (!instance_) instance_.reset(new TemplateDataManager());
  return instance_.get();
}

void TemplateDataManager::ResetForTests() {
  instance_.reset();
}

TemplateGlobal& TemplateDataManager::tempGlobal() {
  if (_tempGlobal) return *_tempGlobal;
  if (auto read = JsonFileUtils::Instance()->ReadData<TemplateGlobal>(EditorFiles::kTemplateGlobal)) {
    _tempGlobal = std::move(*read);
  } else {
    _tempGlobal.emplace();
    _tempGlobal->Init(std::string(EditorFiles::kTemplateGlobal));
  }
  return *_tempGlobal;
}

std::shared_ptr<TemplatePrivate> TemplateDataManager::LoadPrivateTemplate(int level) {
  const std::string name = EditorFiles::TemplatePrivate(level);
  // Each call makes a new list, so unsaved templates of the previous tempPrivate live on just
  // through pointers callers still hold.
  auto list = std::make_shared<TemplatePrivate>();
  if (auto read = JsonFileUtils::Instance()->ReadData<TemplatePrivate>(name)) {
    *list = std::move(*read);
  } else {
    list->Init(name);
  }
  tempPrivate = list;
  return list;
}

void TemplateDataManager::SaveData() {
  // Going through tempGlobal() makes the list exist before it is written.
  tempGlobal().SaveData();
  if (tempPrivate) tempPrivate->SaveData();
}

}  // namespace ZuFramework::Editor
