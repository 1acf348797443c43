// Utility: the runtime helpers the scripts and a few components use: time
// stamps, platform folders, screen and canvas sizes, delayed calls, file
// clean-up in the persistent data folder, mesh colours and fades, particles,
// animator syncing and running a program.
//
//   double now = Utility::GetNowTimestamp();                 // ms since 1970-01-01 UTC
//   Utility::DelayCall([] { Done(); }, 0.5f);                 // half a second of game time later
//   Utility::DeleteUnusedFiles("Config", {"Config/a.txt"});   // everything else below Config goes
//   auto first = Utility::ExecuteProcess("git", "log \"-1\" --format=%H");   // no shell
//
// File paths are relative to the persistent data folder; a path that
// resolves outside it is refused (ZuArgumentError) before anything is
// touched. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/zu_framework_setting.h"
#include "core/zu_time_utils.h"
#include "engine/application.h"
#include "engine/color.h"
#include "engine/routine.h"
#include "engine/screen.h"
#include "engine/vector.h"

namespace engine {
class Animator;
class Camera;
class GameObject;
class Material;
class Transform;
}  // namespace engine

namespace ui {
class CanvasGroup;
class RectTransform;
class Sprite;
class SpriteAtlas;
class Texture2D;
}  // namespace ui

namespace ZuFramework {

class Utility {
 public:
  // What the UI library computes for the screen adaptation; it installs
  // these at start-up (the framework core sits below it).
  struct ScreenAdaptation {
    std::function<engine::ScreenRect()> referenceSafeArea;
    std::function<ZuVector2()> canvasSize;
  };
  static void SetScreenAdaptation(ScreenAdaptation adaptation);

  // Time stamps against 1970-01-01 00:00:00 UTC.
  static double GetNowTimestamp();
  static double ConvertUTCDateTimeToMillisecond(ZuDateTime utc);
  // Whole seconds, cut toward zero.
  static int ConvertUTCDateTimeToSecond(ZuDateTime utc);

  // "WebGL", "iOS", else "Android".
  static std::string GetPlatformFolder(engine::RuntimePlatform platform);
  static bool IsAndroid();
  static bool IsiOS();
  static bool IsMacOS();
  static bool IsWebGL();
  // 32 lower-case hex digits.
  static std::string GetGUID();

  static ZuVector2 GetResolution();
  // The design resolution (its first two entries; fewer is
  // std::out_of_range) widened or heightened to the screen's shape.
  static ZuVector2 GetCanvasSize();
  static ZuVector2 GetCanvasSize(const std::vector<int>& designResolution);
  static ZuVector2 GetReferenceResolution();
  static ZuVector2 GetFullScreenTargetSize();
  // From the UI library's adaptation; std::logic_error before it is installed.
  static engine::ScreenRect GetReferenceSafeArea();
  // Computed at the first call and kept.
  static ZuVector2 GetScreenAdaptiverCanvasSize();

  // The point in the rectangle's local space under the screen point: with a
  // null camera as an overlay canvas sees it, else where the camera's ray
  // meets the rectangle's plane; (0, 0) for none.
  static engine::Vector2 ScreenPointToLocalPoint(const ui::RectTransform* rect, engine::Vector2 screenPoint,
                                                 const engine::Camera* camera);
  static std::vector<engine::Vector2> ScreenPointToLocalPoints(engine::Vector2 screenPoint,
                                                               const engine::Camera* camera,
                                                               const std::vector<ui::RectTransform*>& rects);
  // Bottom left, top left, top right, bottom right; none without a rectangle.
  static std::optional<std::array<engine::Vector3, 4>> GetWorldCorners(engine::GameObject* gameObject);
  static void ForceRebuildLayoutImmediate(ui::RectTransform* rect);

  // JPEG when the extension (else the path's own) is exactly ".jpg", else
  // PNG; the parent folder is made; any file is replaced.
  static void SaveTexture2D(const std::string& path, const ui::Texture2D& texture,
                            const std::string& extension);

  // The UI helpers do nothing for a missing object.
  static void SetOverrideSorting(engine::GameObject* gameObject, bool blockRaycast, int sortingOrder);
  static void ResetOverrideSorting(engine::GameObject* gameObject);
  static ui::CanvasGroup* GetOrAddCanvasGroup(engine::GameObject* gameObject);
  static void SetMaterial(engine::GameObject* gameObject, std::shared_ptr<engine::Material> material);
  // 0 without the object or its text.
  static float GetTextPreferredWidth(engine::GameObject* gameObject, std::string_view text);
  // The text anchor 0 to 8; another value is std::out_of_range.
  static void SetTextAlignment(engine::GameObject* gameObject, int alignment);
  // The alpha of the colour of the object's skeletal-animation UI graphic,
  // red, green and blue kept; nothing without the object or its graphic.
  static void SetSkeletonGraphicAlpha(engine::GameObject* gameObject, float alpha);
  // Each sprite under its key: the name without "(Clone)", "-" as "_".
  static std::vector<std::pair<std::string, std::shared_ptr<ui::Sprite>>> GetAtlasSprites(
      const ui::SpriteAtlas* atlas);
  static std::string AtlasSpriteKey(std::string name);

  // Runs the action after delay seconds of game time on CoroutineProxy; a
  // delay of 0 or less runs it before returning. A missing action is skipped.
  static void DelayCall(std::function<void()> action, float delay);

  static void DeleteSavedFile(const std::string& filePath);
  // Deletes every file below the folder whose name relative to the
  // persistent data folder ("Config/a.txt") is not kept.
  static void DeleteUnusedFiles(const std::string& folderPath, const std::vector<std::string>& keptNames);
  // Deletes every file below the folder last written more than the limit ago.
  static void DeleteExpiredFile(const std::string& folderPath, int ageLimitSeconds);
  // std::runtime_error for a file that cannot be read.
  static std::string ReadFileLuaByte(const std::string& absolutePath);

  static std::string EncodeUTF8String(const std::vector<std::uint8_t>& bytes);
  // ZuArgumentError for text that is not Base64.
  static std::string DecodeBase64(std::string_view text);
  template <class T>
  static bool IsNullOrEmptyArray(const std::vector<T>* array) {
    return array == nullptr || array->empty();
  }

  // With editorOnly outside the editor: the object's name; else the names
  // from the root down joined with "/".
  static std::string GetTransformPath(const engine::Transform* transform, bool editorOnly);
  static void SetBehaviourEnabled(engine::GameObject* gameObject, std::string_view typeName, bool enabled);

  // The first material's colour ("_TintColor" when it has one, else
  // "_Color"); nothing without a mesh renderer.
  static void SetMeshRenderColor(engine::GameObject* gameObject, engine::Color color);
  // Material i gets colour i; more colours than materials is std::out_of_range.
  static void SetMeshRenderColor(engine::GameObject* gameObject, const std::vector<engine::Color>& colors);
  // One alpha per material ("_Color" first, then "_TintColor", else 0).
  static std::vector<float> GetMeshMaterialColors(engine::GameObject* gameObject);
  // Tweens each material's alpha to its target (none given: 0) over the
  // duration; onComplete runs once per material. A non-empty list shorter
  // than the materials is std::out_of_range, and nothing starts.
  static void MeshRendererFade(engine::GameObject* gameObject, const std::vector<float>& targetAlphas,
                               float duration, std::function<void()> onComplete);

  // The largest start lifetime of the active particle systems in the object
  // and its children; 0 without any.
  static float GetParticleSystemLifeTime(engine::GameObject* gameObject);
  // Plays each from the start and calls back after the largest lifetime.
  static void PlayParticles(engine::GameObject* gameObject, std::function<void()> onDone);
  static void Set3DParticlesOrder(engine::GameObject* gameObject, int order);
  // Plays the source's current state on the target at the source's
  // normalized time when its name is one of the names; true when none
  // matched (nothing synchronised).
  static bool SyncAnimatorState(engine::Animator* source, engine::Animator* target,
                                const std::vector<std::string>& stateNames, int layer);

  // Runs the program without a shell and returns the first line of its
  // output, trimmed ("" for none); nullopt when it cannot be started. The
  // argument string is split by SplitArguments.
  static std::optional<std::string> ExecuteProcess(const std::string& path, const std::string& arguments);
  // Blanks separate arguments, double quotes group (and are removed),
  // nothing else is special: no variables, globs or escapes.
  static std::vector<std::string> SplitArguments(std::string_view arguments);

  // Nothing in a device build.
  static void CheckEditorDebugFile() {}

  // The persistent data folder joined with the path and normalised;
  // ZuArgumentError when that leaves the folder.
  static std::filesystem::path ResolvePersistentPath(const std::string& path);

  // Forgets the kept canvas size (the installed adaptation stays); for tests.
  static void ResetForTests();

 private:
  static engine::Routine DelayRoutine(std::function<void()> action, float delay);
};

}  // namespace ZuFramework
