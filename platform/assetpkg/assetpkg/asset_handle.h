// Typed asynchronous loads by asset path: the asset's bytes become an object of
// a kind (object templates, font tables, ...), handed to a completion with the
// finished handle; the package holds each loaded object until every handle on
// it is released. Main thread only.
//
//   auto handle = assetpkg::LoadAssetAsync<engine::ObjectTemplate>(
//       "UI/Shop.prefab", [](assetpkg::AssetHandle<engine::ObjectTemplate>& h) {
//         if (h.asset()) engine::Instantiate(*h.asset(), canvas);   // null: wrong kind or missing
//       });
//   assetpkg::Release(handle);                                  // when done with it
//
// A library adds a kind by specialising assetpkg::AssetKind<T> (see
// object_template_kind.h): a name, the asset-path endings of the kind, and
// Read, which turns the bytes into the object or throws with the reason.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assetpkg/asset_package.h"

namespace assetpkg {

// Specialise for each loadable type T:
//   static constexpr std::string_view kName = "ObjectTemplate";
//   static constexpr std::string_view kEndings[] = {".prefab", ".prefab.json"};
//   static std::shared_ptr<T> Read(const std::string& assetPath, std::string_view bytes);  // throws
template <class T>
struct AssetKind;

// A typed load: an operation that ends once (success with its object, or
// failed with none and the reason). The object stays held by the package
// until this handle is released.
class AssetHandleBase : public Operation {
 public:
  AssetHandleBase(std::string path, std::string kind) : path_(std::move(path)), kind_(std::move(kind)) {}
  AssetHandleBase(const AssetHandleBase&) = delete;
  AssetHandleBase& operator=(const AssetHandleBase&) = delete;

  // The path as asked for, and the kind asked for.
  const std::string& path() const { return path_; }
  const std::string& kind() const { return kind_; }
  bool released() const { return released_; }

  // For the library's own tasks.
  const std::shared_ptr<void>& object() const { return object_; }
  void SetHeld(std::string key, std::shared_ptr<void> object) {
    key_ = std::move(key);
    object_ = std::move(object);
  }
  const std::string& heldKey() const { return key_; }
  void DropHeld() {
    released_ = true;
    object_.reset();
    key_.clear();
  }

 private:
  std::string path_;
  std::string kind_;
  std::string key_;  // the package's key of the held object; empty when none is held
  std::shared_ptr<void> object_;
  bool released_ = false;
};

template <class T>
class AssetHandle : public AssetHandleBase {
 public:
  using AssetHandleBase::AssetHandleBase;
  // The loaded object; null before the end, after a failure and after Release.
  std::shared_ptr<T> asset() const { return std::static_pointer_cast<T>(object()); }
};

namespace detail {

using KindReader = std::function<std::shared_ptr<void>(const std::string& assetPath, std::string_view bytes)>;

struct KindInfo {
  std::string name;
  std::vector<std::string> endings;
  KindReader read;
};

// Loads at the start of the next frame (after a download when download-on-load
// is on), then calls done once with the ended handle.
void StartTypedLoad(std::shared_ptr<AssetHandleBase> handle, KindInfo kind, std::function<void()> done);

}  // namespace detail

// Starts a load of the asset at `path` (extra load names allowed) as a T. The
// completion runs once, on the main thread, never inside this call; the
// handle's asset is null when the path is not of T's kind, the asset is
// missing or its bytes are not a T (error() says which), or the handle was
// released before the end.
template <class T>
std::shared_ptr<AssetHandle<T>> LoadAssetAsync(std::string path,
                                               std::function<void(AssetHandle<T>&)> completed = {}) {
  auto handle = std::make_shared<AssetHandle<T>>(std::move(path), std::string(AssetKind<T>::kName));
  detail::KindInfo kind{std::string(AssetKind<T>::kName),
                        {std::begin(AssetKind<T>::kEndings), std::end(AssetKind<T>::kEndings)},
                        [](const std::string& assetPath, std::string_view bytes) -> std::shared_ptr<void> {
                          return AssetKind<T>::Read(assetPath, bytes);
                        }};
  AssetHandle<T>* raw = handle.get();
  detail::StartTypedLoad(handle, std::move(kind), [raw, completed = std::move(completed)] {
    if (completed) completed(*raw);
  });
  return handle;
}

// Lets go of the handle's hold on its object (the package drops the object
// when no handle holds it any more). Once per handle; null and a second
// release do nothing. A load still running ends with none.
void Release(AssetHandleBase* handle);
inline void Release(const std::shared_ptr<AssetHandleBase>& handle) {
  Release(handle.get());
}

// How many handles hold the object loaded from an asset path as a kind (the
// asset path after path mapping); 0 when it is not held.
int HeldCount(std::string_view assetPath, std::string_view kind);
// Every object the package holds, as "<kind>:<asset path>".
std::vector<std::string> HeldAssets();

}  // namespace assetpkg
