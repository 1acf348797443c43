// The tween classes for the scripts: the wrappers ZuFramework.Tween,
// ZuFramework.Tweener and ZuFramework.Sequence (each with New), the library
// tweens GetTween gives (Tween.TweenBase, Tween.ValueTween,
// Tween.TweenSequence) and the library's enumerations by name (Tween.Ease,
// Tween.LoopType, Tween.RotateMode, Tween.PathType, Tween.PathMode).
// docs/content.md lists every member.
//
//   ZuFramework::UIKit::RegisterTweenLuaApi(state);
//   state.DoString("ZuFramework.Sequence.New():AppendInterval(1):AppendCallback(function() end)");
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterTweenLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
