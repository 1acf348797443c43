/*
 * Awake keeps one displayer object across scene loads, Update smooths the frame time, and
 * LateUpdate writes it out through Line.
 */
#include "ui/fps_displayer.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace ZuFramework::UIKit {

engine::Handle<engine::GameObject> FPSDisplayer::s_instance;

std::string FPSDisplayer::Line(float deltaTime) {
  // A frame time of 0 would be an infinite rate; shown as 0 like the time.
  const double rate = deltaTime > 0 ? std::trunc(1.0 / deltaTime) : 0;
  const double ms = deltaTime > 0 ? std::trunc(static_cast<double>(deltaTime) * 1000) : 0;
  char line[96];
  std::snprintf(line, sizeof line, "%.0f fps (%.0f ms)", rate, ms);
  return line;
}

void FPSDisplayer::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  engine::GameObject* earlier = s_instance.Get();
  // The comparison with its own object keeps a second displayer on the same object from destroying
  // them both.
  if (earlier != nullptr && earlier != gameObject()) engine::Destroy(earlier);
  s_instance = gameObject();
}

void FPSDisplayer::Update() {
  // Climbs from 0: a steady 0.02 s gives 0.002, then 0.0038.
  _deltaTime += (static_cast<float>(engine::Time::deltaTime()) - _deltaTime) * 0.1f;
}

void FPSDisplayer::LateUpdate() {
  if (ui::Text* t = text.Get()) t->SetText(Line(_deltaTime));
}

}  // namespace ZuFramework::UIKit
