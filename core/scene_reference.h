// SceneReference: a small value record naming a scene of the build by name,
// asset path and build index (negative when the scene is not in the build).
//
//   ZuFramework::SceneReference ref;
//   ref.SetName("Board"); ref.SetPath("Assets/Scenes/Board.scene"); ref.SetBuildIndex(2);
//   if (ref.isInBuild()) { ... }
#pragma once

#include <string>
#include <utility>

namespace ZuFramework {

class SceneReference {
 public:
  const std::string& name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::string& path() const { return m_Path; }
  void SetPath(std::string path) { m_Path = std::move(path); }
  int buildIndex() const { return m_BuildIndex; }
  void SetBuildIndex(int index) { m_BuildIndex = index; }
  bool isInBuild() const { return m_BuildIndex >= 0; }

 private:
  std::string m_Name;
  std::string m_Path;
  int m_BuildIndex = -1;
};

}  // namespace ZuFramework
