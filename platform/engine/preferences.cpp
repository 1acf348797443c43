#include "engine/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/read_whole_file.h"
#include "tasks/main_thread_check.h"

namespace engine {

namespace {

using Value = std::variant<std::int32_t, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// File layout (little-endian): the magic "ZUPREFS1", the entry count (u32),
// entries of type (u8: 1 int, 2 float, 3 string), key length (u32), key bytes
// and the value (i32, f32 bits, or u32 length and bytes), then an FNV-1a
// 64-bit hash of everything before it. A short or altered file fails the
// hash or the parse and is not used.
constexpr char kMagic[8] = {'Z', 'U', 'P', 'R', 'E', 'F', 'S', '1'};

std::uint64_t Fnv1a(const std::string& bytes, std::size_t length) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  return h;
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Encode(const Values& values) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, static_cast<std::uint32_t>(values.size()));
  for (const auto& [key, value] : values) {
    out.push_back(static_cast<char>(value.index() + 1));
    PutU32(out, static_cast<std::uint32_t>(key.size()));
    out += key;
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      PutU32(out, static_cast<std::uint32_t>(*i));
    } else if (const auto* f = std::get_if<float>(&value)) {
      std::uint32_t bits;
      std::memcpy(&bits, f, sizeof bits);
      PutU32(out, bits);
    } else {
      const auto& s = std::get<std::string>(value);
      PutU32(out, static_cast<std::uint32_t>(s.size()));
      out += s;
    }
  }
  PutU64(out, Fnv1a(out, out.size()));
  return out;
}

class Reader {
 public:
  explicit Reader(const std::string& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::string Bytes(std::size_t n) {
    Need(n);
    std::string s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  bool AtEnd() const { return pos_ == end_; }

 private:
  void Need(std::size_t n) const {
    if (end_ - pos_ < n) throw std::runtime_error("file ends early");
  }
  const std::string& bytes_;
  std::size_t end_;
  std::size_t pos_ = sizeof kMagic;
};

Values Decode(const std::string& bytes) {
  if (bytes.size() < sizeof kMagic + 4 + 8 || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
    throw std::runtime_error("not a preferences file");
  const std::size_t body = bytes.size() - 8;
  std::uint64_t stored = 0;
  for (int i = 0; i < 8; ++i)
    stored |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
  if (stored != Fnv1a(bytes, body)) throw std::runtime_error("checksum mismatch");
  Reader r(bytes, body);
  Values values;
  const std::uint32_t count = r.U32();
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::uint8_t type = r.U8();
    std::string key = r.Bytes(r.U32());
    switch (type) {
      case 1:
        values[key] = static_cast<std::int32_t>(r.U32());
        break;
      case 2: {
        const std::uint32_t bits = r.U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values[key] = f;
        break;
      }
      case 3:
        values[key] = r.Bytes(r.U32());
        break;
      default:
        throw std::runtime_error("unknown value type " + std::to_string(type));
    }
  }
  if (!r.AtEnd()) throw std::runtime_error("data after the last entry");
  return values;
}

// Writes the whole file next to its final name, flushes it to the disk, then
// renames it over the old one, so a crash leaves either file intact.
void WriteAtomically(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + tmp.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "cannot write " + tmp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "cannot flush " + tmp.string());
  }
  ::close(fd);
  std::filesystem::rename(tmp, path);
}

struct Store {
  std::recursive_mutex mutex;  // recursive: a log listener may read preferences
  Values values;               // guarded by mutex
  bool dirty = false;          // guarded by mutex
  Engine* engine = nullptr;    // the engine the values belong to; guarded by mutex
  std::filesystem::path file;  // guarded by mutex
  EventToken pauseToken = 0;   // guarded by mutex
  EventToken quitToken = 0;    // guarded by mutex
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

namespace {

void LoadInto(Store& s) {
  std::error_code ec;
  if (s.file.empty() || !std::filesystem::exists(s.file, ec)) return;
  const std::string bytes = ReadWholeFile(s.file).value_or(std::string());
  try {
    Values loaded = Decode(bytes);
    // Values set before there was an engine stay on top.
    for (auto& [k, v] : loaded) s.values.try_emplace(k, std::move(v));
  } catch (const std::exception& e) {
    // Keep the damaged file for inspection instead of overwriting it at the
    // next save; one damaged earlier keeps its own name.
    std::filesystem::path aside = s.file.string() + ".damaged";
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
      aside = s.file.string() + ".damaged." + std::to_string(n);
    }
    std::filesystem::rename(s.file, aside, ec);
    Console::Error("Preferences file " + s.file.string() + " is unreadable (" + e.what() + "); moved to " +
                   aside.string() + ", starting empty");
  }
}

// Binds the store to the current engine on first use in it. Called with the
// store's lock held.
void Bind(Store& s) {
  Engine* current = Engine::Current();
  if (s.engine == current || current == nullptr) return;
  s.engine = current;
  const std::filesystem::path folder = Application::persistentDataPath();
  s.file = folder.empty() ? std::filesystem::path() : folder / Preferences::kFileName;
  LoadInto(s);
  s.pauseToken = current->pauseChanged().Add([](bool paused) {
    if (paused) Preferences::Save();
  });
  s.quitToken = current->quitting().Add([] { Preferences::Save(); });
  current->disposing().Add([current] { Preferences::Detach(*current); });
}

template <class T>
T Read(std::string_view key, T defaultValue) {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}

void Write(std::string_view key, Value value) {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  auto it = s.values.find(key);
  if (it != s.values.end() && it->second == value) return;
  s.values.insert_or_assign(std::string(key), std::move(value));
  s.dirty = true;
}

}  // namespace

int Preferences::GetInt(std::string_view key, int defaultValue) {
  return Read<std::int32_t>(key, defaultValue);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
  return Read<float>(key, defaultValue);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  return Read<std::string>(key, std::string(defaultValue));
}

void Preferences::SetInt(std::string_view key, int value) {
  ZU_DCHECK_MAIN_THREAD();
  Write(key, static_cast<std::int32_t>(value));
}

void Preferences::SetFloat(std::string_view key, float value) {
  ZU_DCHECK_MAIN_THREAD();
  Write(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  ZU_DCHECK_MAIN_THREAD();
  Write(key, std::string(value));
}

bool Preferences::HasKey(std::string_view key) {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  return s.values.find(key) != s.values.end();
}

void Preferences::DeleteKey(std::string_view key) {
  ZU_DCHECK_MAIN_THREAD();
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  s.dirty = true;
}

void Preferences::DeleteAll() {
  ZU_DCHECK_MAIN_THREAD();
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  if (s.values.empty()) return;
  s.values.clear();
  s.dirty = true;
}

bool Preferences::Save() {
  ZU_DCHECK_MAIN_THREAD();
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  if (!s.dirty) return true;
  if (s.file.empty()) {
    Console::Error("Preferences cannot be saved: no persistent data folder is set");
    return false;
  }
  try {
    WriteAtomically(s.file, Encode(s.values));
  } catch (const std::exception& e) {
    Console::Error(std::string("Preferences could not be saved: ") + e.what());
    return false;
  }
  s.dirty = false;
  return true;
}

std::filesystem::path Preferences::FilePath() {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Bind(s);
  return s.file;
}

void Preferences::Detach(Engine& engine) {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (s.engine != &engine) return;
  engine.pauseChanged().Remove(s.pauseToken);
  engine.quitting().Remove(s.quitToken);
  s.values.clear();
  s.dirty = false;
  s.engine = nullptr;
  s.file.clear();
  s.pauseToken = s.quitToken = 0;
}

void Preferences::ResetForTests() {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (s.engine && s.engine == Engine::Current()) {
    s.engine->pauseChanged().Remove(s.pauseToken);
    s.engine->quitting().Remove(s.quitToken);
  }
  s.values.clear();
  s.dirty = false;
  s.engine = nullptr;
  s.file.clear();
  s.pauseToken = s.quitToken = 0;
}

}  // namespace engine
