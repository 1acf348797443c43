#include "core/utility.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/coroutine_proxy.h"
#include "core/zu_argument_error.h"
#include "core/zu_context.h"
#include "core/zu_crypto_utils.h"
#include "core/zu_system_info.h"
#include "engine/animator.h"
#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/particle_system.h"
#include "engine/process.h"
#include "engine/read_whole_file.h"
#include "engine/transform.h"
#include "tween/tween.h"

namespace ZuFramework {

namespace fs = std::filesystem;

namespace {

struct UtilityState {
  Utility::ScreenAdaptation adaptation;
  ZuVector2 s_canvasSize{};  // zero: not computed yet
};

UtilityState& S() {
  static UtilityState state;
  return state;
}

constexpr double kTicksPerMs = 10'000;  // ZuDateTime counts 100 ns

// "_TintColor" when the material has it, else "_Color".
int ColorPropertyOf(const engine::Material& material) {
  static const int tint = engine::Material::PropertyToID("_TintColor");
  static const int color = engine::Material::PropertyToID("_Color");
  return material.HasProperty(tint) ? tint : color;
}

const std::vector<engine::MaterialPtr>* MaterialsOf(engine::GameObject* gameObject) {
  if (gameObject == nullptr) return nullptr;
  auto* renderer = gameObject->GetComponent<engine::MeshRenderer>();
  return renderer != nullptr ? &renderer->materials() : nullptr;
}

std::vector<engine::ParticleSystem*> ActiveParticleSystems(engine::GameObject* gameObject) {
  if (gameObject == nullptr) return {};
  return gameObject->GetComponentsInChildren<engine::ParticleSystem>(false);
}

std::string Trim(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

void Utility::SetScreenAdaptation(ScreenAdaptation adaptation) {
  S().adaptation = std::move(adaptation);
}

void Utility::ResetForTests() {
  S() = UtilityState{};
}

double Utility::GetNowTimestamp() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(now).count();
}

double Utility::ConvertUTCDateTimeToMillisecond(ZuDateTime utc) {
  return static_cast<double>(utc.time_since_epoch().count()) / kTicksPerMs;
}

int Utility::ConvertUTCDateTimeToSecond(ZuDateTime utc) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count());
}

std::string Utility::GetPlatformFolder(engine::RuntimePlatform platform) {
  switch (platform) {
    case engine::RuntimePlatform::WebGLPlayer:
      return "WebGL";
    case engine::RuntimePlatform::IPhonePlayer:
      return "iOS";
    default:
      return "Android";
  }
}

bool Utility::IsAndroid() {
  return ZuSystemInfo::IsAndroid();
}
bool Utility::IsiOS() {
  return ZuSystemInfo::IsiOS();
}
bool Utility::IsMacOS() {
  return ZuSystemInfo::IsMacOS();
}
bool Utility::IsWebGL() {
  return ZuSystemInfo::IsWebGL();
}

std::string Utility::GetGUID() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("GetGUID: no random bytes");
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

ZuVector2 Utility::GetResolution() {
  return {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

ZuVector2 Utility::GetCanvasSize() {
  const auto& design = ZuContext::Resolve<ZuFrameworkSetting>()->designResolution;
  return GetCanvasSize(design ? *design : std::vector<int>{});
}

ZuVector2 Utility::GetCanvasSize(const std::vector<int>& designResolution) {
  if (designResolution.size() < 2)
    throw std::out_of_range("GetCanvasSize: the design resolution needs a width and a height");
  const float dw = static_cast<float>(designResolution[0]);
  const float dh = static_cast<float>(designResolution[1]);
  const float sw = static_cast<float>(engine::Screen::width());
  const float sh = static_cast<float>(engine::Screen::height());
  const float screenRatio = sh / sw;
  const float designRatio = dh / dw;
  if (screenRatio < designRatio) return {dh / sh * sw, dh};
  if (screenRatio > designRatio) return {dw, dw / sw * sh};
  return {dw, dh};
}

ZuVector2 Utility::GetReferenceResolution() {
  return ZuContext::Resolve<ZuFrameworkSetting>()->DesignResolution();
}

ZuVector2 Utility::GetFullScreenTargetSize() {
  return ZuContext::Resolve<ZuFrameworkSetting>()->FullScreenTargetResolution();
}

engine::ScreenRect Utility::GetReferenceSafeArea() {
  const auto& read = S().adaptation.referenceSafeArea;
  if (!read)
    throw std::logic_error("GetReferenceSafeArea: the UI library's screen adaptation is not installed");
  return read();
}

ZuVector2 Utility::GetScreenAdaptiverCanvasSize() {
  UtilityState& s = S();
  if (s.s_canvasSize.x == 0 && s.s_canvasSize.y == 0) {
    if (!s.adaptation.canvasSize)
      throw std::logic_error(
          "GetScreenAdaptiverCanvasSize: the UI library's screen adaptation is not installed");
    s.s_canvasSize = s.adaptation.canvasSize();
  }
  return s.s_canvasSize;
}

engine::Routine Utility::DelayRoutine(std::function<void()> action, float delay) {
  if (delay > 0) co_await engine::WaitForSeconds{delay};
  action();
}

void Utility::DelayCall(std::function<void()> action, float delay) {
  if (!action) return;
  CoroutineProxy::Start(DelayRoutine(std::move(action), delay));
}

fs::path Utility::ResolvePersistentPath(const std::string& path) {
  const fs::path root = fs::absolute(engine::Application::persistentDataPath()).lexically_normal();
  const fs::path joined = (root / path).lexically_normal();
  // Inside means: the root's parts are a prefix of the joined path's.
  auto r = root.begin(), j = joined.begin();
  for (; r != root.end() && !r->empty(); ++r, ++j)
    if (j == joined.end() || *r != *j)
      throw ZuArgumentError("path is outside the persistent data folder", "path");
  return joined;
}

void Utility::DeleteSavedFile(const std::string& filePath) {
  const fs::path file = ResolvePersistentPath(filePath);
  if (fs::is_regular_file(file)) fs::remove(file);
}

void Utility::DeleteUnusedFiles(const std::string& folderPath, const std::vector<std::string>& keptNames) {
  const fs::path folder = ResolvePersistentPath(folderPath);
  if (!fs::is_directory(folder)) return;
  const fs::path root = fs::absolute(engine::Application::persistentDataPath()).lexically_normal();
  const std::set<std::string, std::less<>> kept(keptNames.begin(), keptNames.end());
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    if (!kept.contains(relative)) doomed.push_back(entry.path());
  }
  for (const fs::path& file : doomed) fs::remove(file);
}

void Utility::DeleteExpiredFile(const std::string& folderPath, int ageLimitSeconds) {
  const fs::path folder = ResolvePersistentPath(folderPath);
  if (!fs::is_directory(folder)) return;
  // Both times on the file clock, which counts UTC: no local-time shifts.
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::error_code error;
    auto written = fs::last_write_time(entry.path(), error);
    if (error) written = now;  // gone meanwhile: it stays
    const double age = std::chrono::duration<double>(now - written).count();
    if (age > ageLimitSeconds) doomed.push_back(entry.path());
  }
  for (const fs::path& file : doomed) fs::remove(file);
}

std::string Utility::ReadFileLuaByte(const std::string& absolutePath) {
  auto bytes = engine::ReadWholeFile(absolutePath);
  if (!bytes) throw std::runtime_error("ReadFileLuaByte: cannot read " + absolutePath);
  return std::move(*bytes);
}

std::string Utility::EncodeUTF8String(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Utility::DecodeBase64(std::string_view text) {
  const std::vector<std::uint8_t> bytes = ZuCryptoUtils::Base64Decode(text);
  return std::string(bytes.begin(), bytes.end());
}

std::string Utility::GetTransformPath(const engine::Transform* transform, bool editorOnly) {
  if (transform == nullptr) return "";
  if (editorOnly && !engine::Application::isEditor()) return transform->gameObject()->name();
  std::vector<const engine::Transform*> chain;
  for (const engine::Transform* t = transform; t != nullptr; t = t->parent()) chain.push_back(t);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->gameObject()->name();
  }
  return path;
}

void Utility::SetBehaviourEnabled(engine::GameObject* gameObject, std::string_view typeName, bool enabled) {
  if (gameObject == nullptr) return;
  engine::Component* component = gameObject->GetComponent(typeName);
  // The transform is a component but not a behaviour: it cannot be switched off.
  if (component == nullptr || component == gameObject->transform()) return;
  component->SetEnabled(enabled);
}

void Utility::SetMeshRenderColor(engine::GameObject* gameObject, engine::Color color) {
  const auto* materials = MaterialsOf(gameObject);
  if (materials == nullptr || materials->empty() || !materials->front()) return;
  engine::Material& material = *materials->front();
  material.SetColor(ColorPropertyOf(material), color);
}

void Utility::SetMeshRenderColor(engine::GameObject* gameObject, const std::vector<engine::Color>& colors) {
  const auto* materials = MaterialsOf(gameObject);
  if (materials == nullptr) return;
  if (colors.size() > materials->size())
    throw std::out_of_range("SetMeshRenderColor: more colours than materials");
  for (std::size_t i = 0; i < colors.size(); ++i)
    if (engine::Material* m = (*materials)[i].get()) m->SetColor(ColorPropertyOf(*m), colors[i]);
}

std::vector<float> Utility::GetMeshMaterialColors(engine::GameObject* gameObject) {
  const auto* materials = MaterialsOf(gameObject);
  std::vector<float> alphas;
  if (materials == nullptr) return alphas;
  for (const auto& m : *materials) {
    if (m && m->HasProperty("_Color"))
      alphas.push_back(m->GetColor("_Color").a);
    else if (m && m->HasProperty("_TintColor"))
      alphas.push_back(m->GetColor("_TintColor").a);
    else
      alphas.push_back(0);
  }
  return alphas;
}

void Utility::MeshRendererFade(engine::GameObject* gameObject, const std::vector<float>& targetAlphas,
                               float duration, std::function<void()> onComplete) {
  const auto* found = MaterialsOf(gameObject);
  if (found == nullptr) return;
  const std::vector<engine::MaterialPtr> materials = *found;
  if (!targetAlphas.empty() && targetAlphas.size() < materials.size())
    throw std::out_of_range("MeshRendererFade: fewer target alphas than materials");
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const engine::MaterialPtr& material = materials[i];
    if (!material) continue;
    const int property = ColorPropertyOf(*material);
    engine::Color end = material->GetColor(property);
    end.a = targetAlphas.empty() ? 0.0f : targetAlphas[i];
    auto tween = tween::Tween::To<engine::Color>(
        [material, property] { return material->GetColor(property); },
        [material, property](engine::Color c) { material->SetColor(property, c); }, end, duration);
    if (onComplete) tween->OnComplete(onComplete);
  }
}

float Utility::GetParticleSystemLifeTime(engine::GameObject* gameObject) {
  float longest = 0;
  for (const engine::ParticleSystem* ps : ActiveParticleSystems(gameObject))
    longest = std::max(longest, ps->main().startLifetime);
  return longest;
}

void Utility::PlayParticles(engine::GameObject* gameObject, std::function<void()> onDone) {
  float longest = 0;
  for (engine::ParticleSystem* ps : ActiveParticleSystems(gameObject)) {
    if (ps->isPlaying()) ps->Stop();
    ps->Play();
    longest = std::max(longest, ps->main().startLifetime);
  }
  DelayCall(std::move(onDone), longest);
}

void Utility::Set3DParticlesOrder(engine::GameObject* gameObject, int order) {
  if (gameObject == nullptr) return;
  for (auto* renderer : gameObject->GetComponentsInChildren<engine::ParticleSystemRenderer>(false))
    renderer->SetSortingOrder(order);
}

bool Utility::SyncAnimatorState(engine::Animator* source, engine::Animator* target,
                                const std::vector<std::string>& stateNames, int layer) {
  if (source == nullptr || target == nullptr) return true;
  const engine::AnimatorStateInfo state = source->GetCurrentAnimatorStateInfo(layer);
  for (const std::string& name : stateNames) {
    if (!state.IsName(name)) continue;
    target->Play(name, layer, state.normalizedTime);
    target->Update(0);
    return false;
  }
  return true;
}

std::vector<std::string> Utility::SplitArguments(std::string_view arguments) {
  std::vector<std::string> out;
  std::string current;
  bool inQuotes = false, inArgument = false;
  for (char c : arguments) {
    if (c == '"') {
      inQuotes = !inQuotes;
      inArgument = true;  // "" is an empty argument
    } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (inArgument) out.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      current.push_back(c);
      inArgument = true;
    }
  }
  if (inArgument) out.push_back(std::move(current));
  return out;
}

std::optional<std::string> Utility::ExecuteProcess(const std::string& path, const std::string& arguments) {
  const engine::ProcessResult result = engine::RunProcess(path, SplitArguments(arguments));
  if (!result.started) {
    engine::Console::Error(result.error);
    engine::Console::Log("Execute failed -> \"" + path + "\" " + arguments);
    return std::nullopt;
  }
  const std::string& out = result.standardOutput;
  const std::string first = Trim(std::string_view(out).substr(0, out.find('\n')));
  engine::Console::Log("Execute success " + first + " -> \"" + path + "\" " + arguments);
  return first;
}

}  // namespace ZuFramework
