#include "core/database/zu_database_service.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/zu_argument_error.h"
#include "core/zu_context.h"
#include "core/zu_file_utils.h"
#include "engine/application.h"
#include "tasks/main_loop.h"
#include "tasks/task.h"
#include "tasks/thread_switch.h"

namespace ZuFramework {

namespace fs = std::filesystem;

namespace {

using Releaser = tasks::AsyncLock::Releaser;
using Grant = tasks::Task<Releaser>;

// The files SQLite keeps beside a database file while it writes.
constexpr std::string_view kSideSuffixes[] = {"-journal", "-wal", "-shm"};

// What a file name of the folder is to one database: "save_v3" is version 3,
// "save_v3.migrating" its copy, "save_v3-journal" a file beside version 3.
struct NameParts {
  int version = 0;
  bool copy = false;
  bool side = false;
};

std::optional<int> Digits(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool StripSuffix(std::string_view& text, std::string_view suffix) {
  if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return false;
  text.remove_suffix(suffix.size());
  return true;
}

// None for a name that is not one of the database's: the version part must
// be all digits, so "save_vip_v1" is not a file of "save".
std::optional<NameParts> PartsOf(std::string_view fileName, const std::string& name) {
  const std::string prefix = name + "_v";
  if (fileName.size() <= prefix.size() || fileName.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = fileName.substr(prefix.size());
  NameParts parts;
  for (std::string_view suffix : kSideSuffixes) {
    if (StripSuffix(rest, suffix)) {
      parts.side = true;
      break;
    }
  }
  parts.copy = StripSuffix(rest, ZuDatabaseService::kCopySuffix);
  std::optional<int> version = Digits(rest);
  if (!version) return std::nullopt;
  parts.version = *version;
  return parts;
}

// The name of a copy for any database ("*.migrating"), side files aside.
bool IsCopyName(std::string_view fileName) {
  std::string_view base = fileName;
  for (std::string_view suffix : kSideSuffixes) {
    if (StripSuffix(base, suffix)) return false;
  }
  return StripSuffix(base, ZuDatabaseService::kCopySuffix);
}

std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out;
}

// Script-given names become file names of the folder: nothing that could
// leave it, name a pattern or be cut short.
void CheckFileName(const std::string& name, const char* what) {
  const char* reason = nullptr;
  if (name.empty()) {
    reason = "is empty";
  } else if (name.find('\0') != std::string::npos) {
    reason = "holds a NUL character";
  } else if (name.find_first_of("/\\") != std::string::npos) {
    reason = "holds a path separator";
  } else if (name.find("..") != std::string::npos) {
    reason = "holds \"..\"";
  } else if (name.find_first_of("*?") != std::string::npos) {
    reason = "holds a pattern character (\"*\" or \"?\")";
  }
  if (reason != nullptr)
    throw ZuArgumentError(std::string("ZuDatabaseService: the ") + what + " \"" + Printable(name) + "\" " +
                              reason + ", so it cannot name a database file",
                          what);
}

std::shared_ptr<ZuSqlFile> FileOf(const std::string& fileName) {
  return ZuSqlHandleTable::Instance().File(ZuDatabaseService::GetDatabasePathForName(fileName),
                                           ZuSqlHandle::kOpenFlags);
}

std::mutex& PasswordMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<std::string>& ConfiguredPassword() {
  static std::optional<std::string> password;
  return password;
}

std::shared_ptr<ZuDatabaseSetting> TryResolveSetting() {
  if (ZuContext::Instance() == nullptr) return nullptr;
  try {
    return ZuContext::Resolve<ZuDatabaseSetting>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

// ---- Shared state: what the queued file jobs still need after the service
// itself is gone.

struct ZuDatabaseService::Shared {
  std::shared_ptr<IZuLogger> fallbackLogger = ZuLogger::GetZuLogger("ZuDatabaseService");

  mutable std::mutex dicMutex;
  std::unordered_map<std::string, std::shared_ptr<ZuDatabaseConnection>> managedConnectionDic;  // dicMutex

  // Taken first by every file job, so copies, moves and deletes run one at a
  // time in call order.
  tasks::AsyncLock fileJobs;

  // A queued move or delete as version discovery must see it.
  struct Effect {
    std::uint64_t job = 0;
    bool isMove = false;  // else a delete of every version but `version`
    std::string name;
    int version = 0;
  };
  mutable std::mutex pendingMutex;
  std::uint64_t nextJob = 0;            // pendingMutex
  std::set<std::uint64_t> pendingJobs;  // pendingMutex
  std::vector<Effect> effects;          // pendingMutex; in call order

  std::uint64_t BeginJob(std::optional<Effect> effect) {
    std::lock_guard guard(pendingMutex);
    const std::uint64_t job = ++nextJob;
    pendingJobs.insert(job);
    if (effect) {
      effect->job = job;
      effects.push_back(std::move(*effect));
    }
    return job;
  }
  void EndJob(std::uint64_t job) {
    std::lock_guard guard(pendingMutex);
    pendingJobs.erase(job);
    std::erase_if(effects, [job](const Effect& e) { return e.job == job; });
  }
  bool HasOpenConnection(const std::string& fileName) const {
    std::lock_guard guard(dicMutex);
    auto found = managedConnectionDic.find(fileName);
    return found != managedConnectionDic.end() && !found->second->IsClosed();
  }
};

namespace {

// Runs one file job on a pool thread once every lock is its own. The grants
// were all requested on the calling thread, in one go.
tasks::Task<void> RunFileJob(std::shared_ptr<ZuDatabaseService::Shared> shared, std::uint64_t job,
                             std::vector<Grant> grants, std::shared_ptr<IZuLogger> log,
                             std::function<void()> work) {
  co_await tasks::SwitchToThreadPool();
  std::vector<Releaser> held;
  for (Grant& grant : grants) held.push_back(co_await grant);
  if (tasks::MainLoop::Main().IsMainThread()) co_await tasks::SwitchToThreadPool();
  try {
    work();
  } catch (const std::exception& e) {
    log->Error("a database file job failed", e);
  }
  held.clear();
  shared->EndJob(job);
}

void RemoveWithSideFiles(const std::string& path) {
  ZuFileUtils::DeleteFileIfExists(path);
  for (std::string_view suffix : kSideSuffixes) ZuFileUtils::DeleteFileIfExists(path + std::string(suffix));
}

void DeleteLogged(IZuLogger& log, const fs::path& path) {
  log.Debug("delete " + path.string());
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) log.Error("delete " + path.string() + " failed: " + ec.message());
}

// The regular files of the folder; a listing error is logged and ends it.
std::vector<fs::path> FilesOf(IZuLogger& log, const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (ec) log.Error("listing " + folder + " failed: " + ec.message());
  return files;
}

}  // namespace

// ---- Service

ZuDatabaseService::ZuDatabaseService() : shared_(std::make_shared<Shared>()) {
  ZuFileUtils::CreateDirectoryIfNotExists(DatabaseDirPath());
}

ZuDatabaseService::~ZuDatabaseService() = default;

std::shared_ptr<ZuDatabaseService> ZuDatabaseService::Instance() {
  return ZuContext::Resolve<ZuDatabaseService>();
}

std::string ZuDatabaseService::DatabaseDirPath() {
  return (engine::Application::persistentDataPath() / kFolderName).string();
}

std::string ZuDatabaseService::GetFileNameForDatabaseName(const std::string& name, int version) {
  return name + "_v" + std::to_string(version);
}

std::string ZuDatabaseService::GetDatabasePathForName(const std::string& fileName) {
  return (fs::path(DatabaseDirPath()) / fileName).string();
}

std::shared_ptr<ZuDatabaseConnection> ZuDatabaseService::ZuDatabaseConnectionFactory(
    const std::string& fileName) {
  return std::make_shared<ZuDatabaseConnection>(GetDatabasePathForName(fileName), EncryptPassword());
}

std::string ZuDatabaseService::EncryptPassword() {
  {
    std::lock_guard guard(PasswordMutex());
    if (ConfiguredPassword() && !ConfiguredPassword()->empty()) return *ConfiguredPassword();
  }
  if (auto setting = TryResolveSetting();
      setting && setting->EncryptPassword && !setting->EncryptPassword->empty())
    return *setting->EncryptPassword;
  throw std::runtime_error(
      "ZuDatabaseService: no database password is configured (settings section ZuDatabaseSetting, field "
      "EncryptPassword)");
}

void ZuDatabaseService::SetEncryptPassword(std::optional<std::string> password) {
  std::lock_guard guard(PasswordMutex());
  ConfiguredPassword() = std::move(password);
}

std::shared_ptr<ZuDatabaseConnection> ZuDatabaseService::GetConnection(const std::string& name, int version) {
  CheckFileName(name, "database name");
  return GetConnection(GetFileNameForDatabaseName(name, version));
}

std::shared_ptr<ZuDatabaseConnection> ZuDatabaseService::GetConnection(const std::string& fileName) {
  CheckFileName(fileName, "file name");
  std::lock_guard guard(shared_->dicMutex);
  auto found = shared_->managedConnectionDic.find(fileName);
  if (found != shared_->managedConnectionDic.end() && !found->second->IsClosed()) return found->second;
  std::shared_ptr<ZuDatabaseConnection> made = ZuDatabaseConnectionFactory(fileName);
  shared_->managedConnectionDic[fileName] = made;
  return made;
}

int ZuDatabaseService::GetMaxVersionForDatabase(const std::string& name) {
  CheckFileName(name, "database name");
  std::set<int> versions;
  {
    // The folder and the moves and deletes still queued, as they will leave
    // it, read under one lock: a job ends (and drops its effect) only after
    // its file work, so a job that ends between the two reads cannot leave
    // the files it deleted counted and its effect gone.
    std::lock_guard guard(shared_->pendingMutex);
    for (const auto& entry : fs::directory_iterator(DatabaseDirPath())) {
      if (!entry.is_regular_file()) continue;
      std::optional<NameParts> parts = PartsOf(entry.path().filename().string(), name);
      if (parts && !parts->copy && !parts->side) versions.insert(parts->version);
    }
    for (const Shared::Effect& effect : shared_->effects) {
      if (effect.name != name) continue;
      if (effect.isMove) {
        versions.insert(effect.version);
      } else {
        const bool keeps = versions.count(effect.version) > 0;
        versions.clear();
        if (keeps) versions.insert(effect.version);
      }
    }
  }
  const int max = versions.empty() ? 0 : *versions.rbegin();
  (logger ? *logger : *shared_->fallbackLogger)
      .Debug("Max version for " + name + " is " + std::to_string(max));
  return max;
}

std::shared_ptr<ZuDatabaseConnection> ZuDatabaseService::BeginMigrationWithCopy(const std::string& name,
                                                                                int version) {
  CheckFileName(name, "database name");
  const std::string fileName = GetFileNameForDatabaseName(name, version);
  const std::string copyName = fileName + kCopySuffix;
  std::shared_ptr<IZuLogger> log = logger ? logger : shared_->fallbackLogger;
  log->Debug("Begin migration for " + fileName);

  std::shared_ptr<ZuSqlFile> source = FileOf(fileName);
  std::shared_ptr<ZuSqlFile> copy = FileOf(copyName);
  std::vector<Grant> grants;
  grants.push_back(shared_->fileJobs.LockAsync());
  grants.push_back(source->lock().LockAsync());
  grants.push_back(copy->lock().LockAsync());
  const std::uint64_t job = shared_->BeginJob(std::nullopt);
  RunFileJob(shared_, job, std::move(grants), log, [source, copy, log] {
    copy->DropHandle();  // no operation runs on it: the job holds its lock
    try {
      RemoveWithSideFiles(copy->path());
      ZuFileUtils::CopyFile(source->path(), copy->path());
      // An interrupted write's journal goes along, so the copy's first open
      // rolls it back as the file's own would.
      for (std::string_view suffix : kSideSuffixes) {
        const std::string side = source->path() + std::string(suffix);
        if (fs::is_regular_file(side)) ZuFileUtils::CopyFile(side, copy->path() + std::string(suffix));
      }
      copy->ClearFileError();
    } catch (const std::exception& e) {
      copy->SetFileError(std::string("the migration copy could not be made: ") + e.what());
      log->Error("Begin migration: copying " + source->path() + " failed", e);
      try {
        RemoveWithSideFiles(copy->path());
      } catch (const std::exception&) {
      }
    }
  });
  return GetConnection(copyName);
}

void ZuDatabaseService::MigrationSuccess(const std::string& name, int fromVersion, int toVersion) {
  CheckFileName(name, "database name");
  std::shared_ptr<IZuLogger> log = logger ? logger : shared_->fallbackLogger;
  log->Debug("Migration for " + name + " success, from v" + std::to_string(fromVersion) + " to v" +
             std::to_string(toVersion));
  const std::string copyName = GetFileNameForDatabaseName(name, fromVersion) + kCopySuffix;
  std::shared_ptr<ZuDatabaseConnection> taken;
  {
    std::lock_guard guard(shared_->dicMutex);
    auto found = shared_->managedConnectionDic.find(copyName);
    if (found != shared_->managedConnectionDic.end()) {
      taken = found->second;
      shared_->managedConnectionDic.erase(found);
    }
  }
  if (taken) taken->Close();  // its release queues ahead of the move

  std::shared_ptr<ZuSqlFile> copy = FileOf(copyName);
  std::shared_ptr<ZuSqlFile> target = FileOf(GetFileNameForDatabaseName(name, toVersion));
  std::vector<Grant> grants;
  grants.push_back(shared_->fileJobs.LockAsync());
  grants.push_back(copy->lock().LockAsync());
  grants.push_back(target->lock().LockAsync());
  const std::uint64_t job = shared_->BeginJob(Shared::Effect{0, true, name, toVersion});
  RunFileJob(shared_, job, std::move(grants), log, [copy, target, log] {
    if (std::optional<std::string> failed = copy->FileError()) {
      target->SetFileError(*failed);
      log->Error("Migration: " + copy->path() + " was never made; " + target->path() + " is left as it was");
      return;
    }
    copy->DropHandle();
    target->DropHandle();  // the next operation on it opens the moved file
    if (!fs::is_regular_file(copy->path())) return;
    try {
      // Journals of the replaced file must not be played into the new one.
      for (std::string_view suffix : kSideSuffixes)
        ZuFileUtils::DeleteFileIfExists(target->path() + std::string(suffix));
      ZuFileUtils::MoveFile(copy->path(), target->path());
      for (std::string_view suffix : kSideSuffixes) {
        const std::string side = copy->path() + std::string(suffix);
        if (fs::is_regular_file(side)) ZuFileUtils::MoveFile(side, target->path() + std::string(suffix));
      }
      target->ClearFileError();
    } catch (const std::exception& e) {
      target->SetFileError(std::string("the migrated copy could not be moved: ") + e.what());
      log->Error("Migration: moving " + copy->path() + " failed", e);
    }
  });
}

void ZuDatabaseService::MigrationFailed(const std::string& name) {
  CheckFileName(name, "database name");
  std::shared_ptr<IZuLogger> log = logger ? logger : shared_->fallbackLogger;
  log->Debug("Migration for " + name + " failed");

  // The failed database's copy connections first: closed and dropped, so
  // none keeps a handle to a file deleted below.
  std::vector<std::shared_ptr<ZuDatabaseConnection>> copies;
  std::vector<std::string> copyNames;
  {
    std::lock_guard guard(shared_->dicMutex);
    for (auto it = shared_->managedConnectionDic.begin(); it != shared_->managedConnectionDic.end();) {
      std::optional<NameParts> parts = PartsOf(it->first, name);
      if (parts && parts->copy && !parts->side) {
        copyNames.push_back(it->first);
        copies.push_back(it->second);
        it = shared_->managedConnectionDic.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::vector<Grant> grants;
  for (const auto& connection : copies) connection->Close();  // releases queue ahead of the deletes
  grants.push_back(shared_->fileJobs.LockAsync());
  for (const std::string& copyName : copyNames) grants.push_back(FileOf(copyName)->lock().LockAsync());

  const std::uint64_t job = shared_->BeginJob(std::nullopt);
  std::shared_ptr<Shared> shared = shared_;
  RunFileJob(shared_, job, std::move(grants), log, [shared, name, log, folder = DatabaseDirPath()] {
    for (const fs::path& path : FilesOf(*log, folder)) {
      const std::string fileName = path.filename().string();
      if (!IsCopyName(fileName)) continue;
      std::optional<NameParts> parts = PartsOf(fileName, name);
      // Another database's copy with a connection is in the middle of its
      // own migration.
      if (!(parts && parts->copy) && shared->HasOpenConnection(fileName)) continue;
      DeleteLogged(*log, path);
      for (std::string_view suffix : kSideSuffixes) {
        if (fs::is_regular_file(path.string() + std::string(suffix)))
          DeleteLogged(*log, path.string() + std::string(suffix));
      }
      if (auto file = ZuSqlHandleTable::Instance().Find(path.string(), ZuSqlHandle::kOpenFlags)) {
        file->ClearFileError();
      }
    }
  });
}

void ZuDatabaseService::DeleteOldDatabase(const std::string& name, int currentVersion) {
  CheckFileName(name, "database name");
  std::shared_ptr<IZuLogger> log = logger ? logger : shared_->fallbackLogger;
  std::vector<Grant> grants;
  grants.push_back(shared_->fileJobs.LockAsync());
  const std::uint64_t job = shared_->BeginJob(Shared::Effect{0, false, name, currentVersion});
  const std::string currentPath = GetDatabasePathForName(GetFileNameForDatabaseName(name, currentVersion));
  RunFileJob(shared_, job, std::move(grants), log,
             [name, currentVersion, currentPath, log, folder = DatabaseDirPath()] {
               auto current = ZuSqlHandleTable::Instance().Find(currentPath, ZuSqlHandle::kOpenFlags);
               if (current && current->FileError()) {
                 log->Error("Delete old database: " + currentPath + " was never made, so nothing of " + name +
                            " is deleted");
                 return;
               }
               for (const fs::path& path : FilesOf(*log, folder)) {
                 std::optional<NameParts> parts = PartsOf(path.filename().string(), name);
                 if (!parts || (parts->version == currentVersion && !parts->copy))
                   continue;  // the current file, its journal
                 DeleteLogged(*log, path);
               }
             });
}

void ZuDatabaseService::RemoveConnection(const ZuDatabaseConnection& connection) {
  std::shared_ptr<ZuDatabaseConnection> taken;
  {
    std::lock_guard guard(shared_->dicMutex);
    for (auto it = shared_->managedConnectionDic.begin(); it != shared_->managedConnectionDic.end(); ++it) {
      if (it->second.get() == &connection) {
        taken = it->second;
        shared_->managedConnectionDic.erase(it);
        break;
      }
    }
  }
  if (taken) taken->Close();  // closing asks again and finds nothing
}

std::size_t ZuDatabaseService::PendingFileJobs() const {
  std::lock_guard guard(shared_->pendingMutex);
  return shared_->pendingJobs.size();
}

}  // namespace ZuFramework
