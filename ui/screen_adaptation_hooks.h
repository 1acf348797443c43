// Hands the framework core's Utility the UI library's screen adaptation (the
// reference safe area and the adapted canvas size); the core sits below the
// UI library and cannot include it.
//
//   ZuFramework::UI::InstallScreenAdaptation();   // once at start-up (game/game_module.cpp)
//   Utility::GetReferenceSafeArea();               // SafeAreaAdaptiver::ReferenceSafeArea()
#pragma once

namespace ZuFramework::UI {

void InstallScreenAdaptation();

}  // namespace ZuFramework::UI
