/*
 * Reads, writes and serves a binary container of typed assets, and keeps the JSON table that
 * describes a set of bundles. Files and web requests both end in LoadFromMemory, which checks the
 * whole index before the new bundle takes over the bytes; LoadAsset then copies slices out of
 * them. Build emits the same layout that LoadFromMemory parses, so the two must change together. A
 * bundle holds only weak references to what it has handed out, so Unload can destroy live assets
 * without having kept them alive. The two counters are plain process-wide integers.
 */
#include "engine/asset_bundle.h"

#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/read_whole_file.h"
#include "engine/web_request.h"
#include "tasks/main_thread_check.h"

namespace engine {

namespace {
// Main thread only, as the bundles are.
std::int64_t s_loadedBundles = 0;
std::int64_t s_unloadUnusedAssetsCalls = 0;
}  // namespace

namespace {

constexpr char kMagic[4] = {'Z', 'U', 'A', 'B'};
constexpr std::uint32_t kFormatVersion = 1;

// Both name lookups scan this table, so a new AssetType needs a row here; without one its name
// reads "Unknown".
const std::pair<AssetType, std::string_view> kTypeNames[] = {
    {AssetType::TextAsset, "TextAsset"},
    {AssetType::Texture2D, "Texture2D"},
    {AssetType::AudioClip, "AudioClip"},
    {AssetType::GameObject, "GameObject"},
    {AssetType::Font, "Font"},
    {AssetType::Material, "Material"},
    {AssetType::SpriteAtlas, "SpriteAtlas"},
    {AssetType::AssetBundleManifest, "AssetBundleManifest"},
};

// Lowest byte first, so 0x0102 in two bytes is written as 02 01. Bits above the given width are
// dropped silently; callers must make sure the value fits.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads little-endian numbers with bounds checks.
class Reader {
 public:
  explicit Reader(std::string_view data) : _data(data) {}
  bool Take(std::size_t n, std::string_view* out) {
    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could overflow
    // for a huge n read from the file.
    if (_data.size() - pos_ < n) return false;
    *out = _data.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool Number(int bytes, std::uint64_t* value) {
    std::string_view raw;
    if (!Take(static_cast<std::size_t>(bytes), &raw)) return false;
    *value = 0;
    // Goes from the last byte to the first so that the first ends up lowest: 02 01 gives 1, then
    // (1 << 8) | 2 = 258. The unsigned cast keeps bytes above 0x7f from being sign-extended over
    // the higher bits.
    for (int i = bytes - 1; i >= 0; --i) *value = (*value << 8) | static_cast<unsigned char>(raw[i]);
    return true;
  }
  std::size_t position() const { return pos_; }

 private:
  std::string_view _data;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  for (const auto& [type, typeName] : kTypeNames) {
    if (typeName == name) return type;
  }
  return std::nullopt;
}

std::string_view AssetTypeName(AssetType type) {
  for (const auto& [t, typeName] : kTypeNames) {
    if (t == type) return typeName;
  }
  return "Unknown";
}

// ---- AssetBundleManifest

AssetBundleManifest AssetBundleManifest::Parse(std::string_view json) {
  AssetBundleManifest manifest;
  // A missing key and a value of the wrong type both throw inside nlohmann, as bad syntax does, so
  // this one catch covers them all. The hash stays text here and is parsed only when
  // GetAssetBundleHash asks for it.
  try {
    auto doc = nlohmann::json::parse(json);
    for (const auto& bundle : doc.at("bundles")) {
      Entry entry;
      entry.hash = bundle.at("hash").get<std::string>();
      entry.dependencies = bundle.at("dependencies").get<std::vector<std::string>>();
      manifest.Add(bundle.at("name").get<std::string>(), std::move(entry));
    }
    // An absent list leaves variants_ unset, which selects the search by "." later; an empty list
    // counts as set and means no variants.
    if (doc.contains("variants")) manifest.SetVariants(doc.at("variants").get<std::vector<std::string>>());
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("not a bundle manifest: ") + e.what());
  }
  return manifest;
}

std::string AssetBundleManifest::ToJson() const {
  nlohmann::json bundles = nlohmann::json::array();
  for (const auto& [name, entry] : bundles_) {
    bundles.push_back({{"name", name}, {"hash", entry.hash}, {"dependencies", entry.dependencies}});
  }
  // Writes the resolved list, so a list derived from names becomes explicit once parsed back, and
  // a bundle added after that is no longer picked up by its ".".
  nlohmann::json doc = {{"bundles", bundles}, {"variants", GetAllAssetBundlesWithVariant()}};
  return doc.dump(1);
}

void AssetBundleManifest::Add(std::string bundle, Entry entry) {
  // Replacing in place keeps names unique and leaves the bundle at its first position in the
  // order.
  for (auto& [name, existing] : bundles_) {
    if (name == bundle) {
      existing = std::move(entry);
      return;
    }
  }
  bundles_.emplace_back(std::move(bundle), std::move(entry));
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : bundles_) out.push_back(name);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundlesWithVariant() const {
  if (variants_) return *variants_;
  std::vector<std::string> out;
  for (const auto& [name, entry] : bundles_) {
    if (name.find('.') != std::string::npos) out.push_back(name);
  }
  return out;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  for (const auto& [name, entry] : bundles_) {
    // Returned as stored, with no walk through the table, so an entry must already list its
    // indirect dependencies.
    if (name == bundle) return entry.dependencies;
  }
  return {};
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
  for (const auto& [name, entry] : bundles_) {
    if (name == bundle) return Hash128::Parse(entry.hash);
  }
  return Hash128();
}

// ---- AssetBundle

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string name,
                                                         std::string* error) {
  ZU_DCHECK_MAIN_THREAD();
  auto fail = [&](const std::string& why) -> std::shared_ptr<AssetBundle> {
    if (error != nullptr) *error = "bundle " + name + ": " + why;
    return nullptr;
  };
  // The reader and the names it yields are views into bytes, so bytes must stay put until the
  // index has been parsed and checked.
  Reader reader(bytes);
  std::string_view magic;
  std::uint64_t version = 0;
  std::uint64_t count = 0;
  if (!reader.Take(4, &magic) || magic != std::string_view(kMagic, 4)) return fail("not a bundle file");
  if (!reader.Number(4, &version) || version != kFormatVersion) return fail("unknown format version");
  if (!reader.Number(4, &count)) return fail("the index is cut short");
  auto bundle = std::make_shared<AssetBundle>();
  bundle->name_ = std::move(name);
  std::vector<std::pair<std::string, Item>> items;
  // The count only bounds the loop and reserves no memory; one that is too large ends at the first
  // read that runs out of data.
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t length = 0;
    std::uint64_t type = 0;
    Item item{};
    std::string_view assetName;
    if (!reader.Number(2, &length) || !reader.Take(length, &assetName) || !reader.Number(1, &type) ||
        !reader.Number(8, &item.offset) || !reader.Number(8, &item.size)) {
      return fail("the index is cut short");
    }
    if (assetName.empty()) return fail("an asset has no name");
    // Relies on the enum running from 1 to AssetBundleManifest without gaps. A type numbered above
    // that is refused until this bound moves.
    if (type < 1 || type > static_cast<std::uint64_t>(AssetType::AssetBundleManifest)) {
      return fail("asset " + std::string(assetName) + " has an unknown type");
    }
    item.type = static_cast<AssetType>(type);
    items.emplace_back(std::string(assetName), item);
  }
  // Stored offsets count from the end of the index, which is known only after its last entry;
  // hence the second pass over the items.
  const std::size_t dataStart = reader.position();
  const std::uint64_t dataSize = bytes.size() - dataStart;
  for (auto& [assetName, item] : items) {
    // Testing the offset first keeps the subtraction from wrapping, and offset + size is never
    // formed because it could overflow. With 100 data bytes, offset 90 allows size 10 but not 20;
    // offset 100 with size 0 passes as an empty asset.
    if (item.offset > dataSize || item.size > dataSize - item.offset) {
      return fail("asset " + assetName + " lies outside the file");
    }
    // From here on offsets count from the start of the file, as LoadAsset expects. With "gem.png"
    // as the only asset the index ends at 12 + 26 = 38, so offset 0 becomes 38.
    item.offset += dataStart;
    if (!bundle->_items.emplace(assetName, item).second) return fail("two assets are named " + assetName);
    bundle->order_.push_back(assetName);
  }
  bundle->_data = std::move(bytes);
  // Set only on success, so a bundle dropped on a failure path does not lower a count it never
  // raised.
  bundle->counted_ = true;
  ++s_loadedBundles;
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file,
                                                       std::string* error) {
  ZU_DCHECK_MAIN_THREAD();
  auto bytes = ReadWholeFile(file);
  if (!bytes) {
    if (error != nullptr) *error = "cannot read bundle file " + file.string();
    return nullptr;
  }
  return LoadFromMemory(std::move(*bytes), file.stem().string(), error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromWebRequest(const WebRequest& request, std::string* error) {
  ZU_DCHECK_MAIN_THREAD();
  if (!request.isDone() || !request.error().empty()) {
    if (error != nullptr) *error = request.isDone() ? request.error() : "the request has not finished";
    return nullptr;
  }
  std::string name = DownloadCache::CacheNameOfUrl(request.url()).value_or("bundle");
  return LoadFromMemory(request.data(), std::move(name), error);
}

bool AssetBundle::Contains(std::string_view assetName) const {
  return !unloaded_ && _items.contains(assetName);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  return unloaded_ ? std::vector<std::string>{} : order_;
}

AssetHandle AssetBundle::LoadAsset(std::string_view assetName, AssetType type) {
  ZU_DCHECK_MAIN_THREAD();
  if (unloaded_) return {};
  auto it = _items.find(assetName);
  if (it == _items.end() || it->second.type != type) return {};
  // Each call makes a separate asset with its own copy of the bytes, even for a name loaded
  // before.
  auto asset = std::make_shared<BundleAsset>(std::string(assetName), type,
                                             _data.substr(it->second.offset, it->second.size));
  loaded_.push_back(asset);
  return AssetHandle(std::move(asset));
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string assetName, AssetType type) {
  ZU_DCHECK_MAIN_THREAD();
  auto request = std::make_shared<AssetBundleRequest>();
  // Done when the next frame begins (the main-thread queue is drained first
  // thing in a frame), on either clock.
  Engine::Post([request, bundle = weak_from_this(), assetName = std::move(assetName), type] {
    // The queued task holds the bundle weakly, so a pending request does not keep it alive. If the
    // bundle is destroyed or unloaded before the task runs, the request still finishes, with a
    // missing handle.
    auto live = bundle.lock();
    request->Finish(live ? live->LoadAsset(assetName, type) : AssetHandle());
  });
  return request;
}

AssetBundle::~AssetBundle() {
  if (counted_) --s_loadedBundles;
}

std::int64_t AssetBundle::LoadedCount() {
  return s_loadedBundles;
}

void UnloadUnusedAssets() {
  ZU_DCHECK_MAIN_THREAD();
  ++s_unloadUnusedAssetsCalls;
}

std::int64_t UnloadUnusedAssetsCount() {
  return s_unloadUnusedAssetsCalls;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  ZU_DCHECK_MAIN_THREAD();
  // Clearing counted_ keeps the destructor, or a second Unload, from lowering the count again.
  if (counted_) --s_loadedBundles;
  counted_ = false;
  unloaded_ = true;
  _data.clear();
  _data.shrink_to_fit();
  _items.clear();
  order_.clear();
  if (unloadAllLoadedObjects) {
    for (auto& weak : loaded_) {
      // Assets whose last holder is gone fail to lock and are skipped.
      if (auto asset = weak.lock()) asset->Destroy();
    }
  }
  // Forgotten in either mode, so Unload(true) after Unload(false) no longer reaches the assets
  // loaded earlier.
  loaded_.clear();
}

// ---- AssetBundleWriter

void AssetBundleWriter::Add(std::string name, AssetType type, std::string bytes) {
  // The upper limit is what the two-byte length field in Build can hold.
  if (name.empty() || name.size() > 0xffff)
    throw std::invalid_argument("an asset name must have 1 to 65535 bytes");
  for (const auto& pending : assets_) {
    if (pending.name == name) throw std::invalid_argument("the bundle already holds an asset named " + name);
  }
  assets_.push_back(Pending{std::move(name), type, std::move(bytes)});
}

std::string AssetBundleWriter::Build() const {
  std::string out(kMagic, 4);
  PutLe(out, kFormatVersion, 4);
  PutLe(out, assets_.size(), 4);
  std::uint64_t offset = 0;
  // Offsets are running sums of the sizes: assets of 5 and 3 bytes get 0 and 5. The loop that
  // appends the data must keep this same order.
  for (const auto& a : assets_) {
    PutLe(out, a.name.size(), 2);
    out += a.name;
    PutLe(out, static_cast<std::uint8_t>(a.type), 1);
    PutLe(out, offset, 8);
    PutLe(out, a.bytes.size(), 8);
    offset += a.bytes.size();
  }
  for (const auto& a : assets_) out += a.bytes;
  return out;
}

}  // namespace engine
