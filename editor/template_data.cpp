/*
 * Converts single templates to and from JSON, and saves a list by passing its JSON text to the
 * file helper under the list's own fileName.
 */
#include "editor/template_data.h"

#include "editor/json_file_utils.h"

namespace ZuFramework::Editor {

void to_json(Json& j, const TemplateData& data) {
  j = Json::object();
  j["templateID"] = data.templateID;
  j["itemData"] = data.itemData;
  j["templateName"] = data.templateName;
}

void from_json(const Json& j, TemplateData& data) {
  RequireRecord(j, "a template");
  ReadMember(j, "templateID", data.templateID);
  ReadMember(j, "itemData", data.itemData);
  ReadMember(j, "templateName", data.templateName);
}

template <class Derived>
void TemplateList<Derived>::SaveData() {
  JsonFileUtils::Instance()->SaveData(fileName, ToJsonText(*this), false);
}

// SaveData is defined in this source file, so these instantiations supply its code to files that
// see just the extern declarations.
template class TemplateList<TemplateGlobal>;
template class TemplateList<TemplatePrivate>;

}  // namespace ZuFramework::Editor
