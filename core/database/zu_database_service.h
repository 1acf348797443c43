// ZuDatabaseService: the scripts' encrypted database files, "{name}_v{version}"
// in the folder "db" of the persistent data folder. It hands out one shared
// connection per file, finds the version on disk, and migrates through a
// copy ("save_v3.migrating") so that a failed migration leaves the old file.
//
//   auto service = ZuDatabaseService::Instance();            // made at the first use
//   int v = service->GetMaxVersionForDatabase("save");        // 0: none yet
//   auto copy = service->BeginMigrationWithCopy("save", v);   // migrate on the copy
//   service->MigrationSuccess("save", v, 4);                  // or MigrationFailed("save")
//   auto db = service->GetConnection("save", 4);
//   service->DeleteOldDatabase("save", 4);
//
// Main thread. Copies, moves and deletes run on pool threads in call order,
// each after the operations already started on the files it touches, so no
// file is copied mid-transaction or moved under an open handle; connections
// handed out meanwhile queue their work behind them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "core/database/zu_database_connection.h"
#include "core/zu_fields.h"
#include "core/zu_logger.h"
#include "core/zu_settings.h"

namespace ZuFramework {

// The settings section "ZuDatabaseSetting": the passphrase of every database
// file the service opens. A secret: never logged.
//
//   ZuDatabaseSetting:
//     EncryptPassword: "<18 printable ASCII characters>"
class ZuDatabaseSetting : public IZuSetting {
 public:
  std::optional<std::string> EncryptPassword;

  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("EncryptPassword", &ZuDatabaseSetting::EncryptPassword));
  }
};

class ZuDatabaseService {
 public:
  static constexpr const char* kFolderName = "db";
  static constexpr const char* kCopySuffix = ".migrating";

  // Creates the folder when it is missing; no database file.
  ZuDatabaseService();
  ~ZuDatabaseService();
  ZuDatabaseService(const ZuDatabaseService&) = delete;
  ZuDatabaseService& operator=(const ZuDatabaseService&) = delete;

  // The container's single instance (std::logic_error before the start-up).
  static std::shared_ptr<ZuDatabaseService> Instance();

  // The connection of the file, made when the table has none or a closed
  // one (one atomic add-or-update). Names that cannot be file names (empty,
  // a path separator, "..", NUL, "*" or "?") are ZuArgumentError.
  std::shared_ptr<ZuDatabaseConnection> GetConnection(const std::string& name, int version);
  std::shared_ptr<ZuDatabaseConnection> GetConnection(const std::string& fileName);
  // The highest version on disk, counting only names "{name}_v" + digits;
  // 0 when there is none. Moves and deletes still queued count as done.
  int GetMaxVersionForDatabase(const std::string& name);
  // The connection of a fresh copy of the version's file (an empty database
  // when there is no file); the copy is made once the operations started on
  // either file have ended, before any the connection is given.
  std::shared_ptr<ZuDatabaseConnection> BeginMigrationWithCopy(const std::string& name, int version);
  // Closes the copy's connection and, once its handle is released, moves
  // the copy over toVersion's file.
  void MigrationSuccess(const std::string& name, int fromVersion, int toVersion);
  // Closes the database's copy connections and deletes its copies, and every
  // other copy that no connection holds.
  void MigrationFailed(const std::string& name);
  // Deletes the database's other versions and copies, never the current
  // version's file or the files SQLite keeps beside it. Nothing is deleted
  // while the current version's file is one a copy or move failed to make.
  void DeleteOldDatabase(const std::string& name, int currentVersion);
  // Takes the connection (this very object) out of the table and closes it;
  // one the table does not hold is left alone.
  void RemoveConnection(const ZuDatabaseConnection& connection);

  // Copies, moves and deletes queued and not yet done; for tests.
  std::size_t PendingFileJobs() const;

  static std::string DatabaseDirPath();
  static std::string GetFileNameForDatabaseName(const std::string& name, int version);
  static std::string GetDatabasePathForName(const std::string& fileName);
  // A new connection of the folder's file with the service's passphrase.
  static std::shared_ptr<ZuDatabaseConnection> ZuDatabaseConnectionFactory(const std::string& fileName);

  // The passphrase: the one set here (start-up code, tests), else the
  // settings section's; std::runtime_error naming the section when neither.
  static std::string EncryptPassword();
  static void SetEncryptPassword(std::optional<std::string> password);

  // Filled by the container's member injection ("ZuDatabaseService", prefix "Zu").
  std::shared_ptr<IZuLogger> logger;

  // The state the queued file jobs share with the service (they may outlive it).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace ZuFramework
