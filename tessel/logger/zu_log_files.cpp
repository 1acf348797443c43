// The log manager's file helpers: names, folders, clean-up, moves and the
// scramble.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <regex>

#include "engine/preferences.h"
#include "tessel/logger/zu_log_file_stream.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/tessel_context.h"
#include "tessel/zu_date_time_format.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Logger {

namespace fs = std::filesystem;

namespace {

// A digit run read as T; 0 when it does not fit.
template <class T>
T ToNumber(const std::string& digits) {
  T value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow from_chars reports an error, so "99999999999" read as a 32-bit index gives 0. The
  // end check also refuses text with anything after the digits.
  return (error == std::errc() && end == digits.data() + digits.size()) ? value : 0;
}

bool IsContinuationByte(char c) {
  // UTF-8 bytes of the form 10xxxxxx continue a character and never start one.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The largest n <= limit that ends [pos, pos + n) of text on a sequence
// boundary. Bytes that are no UTF-8 are cut where the limit falls.
std::size_t WholeSequences(std::string_view text, std::size_t pos, std::size_t limit) {
  if (pos + limit >= text.size()) return text.size() - pos;
  std::size_t n = limit;
  // text[pos + n] is the first byte left out; if it continues a character, the cut is inside one.
  // Three steps back suffice for a sequence of up to four bytes. For "aé中" with limit 4, byte 4 is
  // inside 中, so n becomes 3. Falling back to limit when no boundary is found keeps the caller's
  // loop moving.
  for (int back = 0; back < 3 && n > 0 && IsContinuationByte(text[pos + n]); ++back) --n;
  return (n == 0 || IsContinuationByte(text[pos + n])) ? limit : n;
}

}  // namespace

std::string ZuLogManager::HourString(std::int64_t timeUtcMs) {
  static const Core::ZuDateTimeFormat format("{0:yyyyMMddHH}");
  std::string out;
  format.Append(out, timeUtcMs);
  return out;
}

std::int64_t ZuLogManager::HourNumber(std::int64_t timeUtcMs) {
  // Year-first digits make these numbers sort in time order, so ages can be compared with a plain
  // <.
  return ToNumber<std::int64_t>(HourString(timeUtcMs));
}

bool ZuLogManager::IsLogInHourTime(std::int64_t timeUtcMs, std::string_view hour) {
  return HourString(timeUtcMs) == hour;
}

std::string ZuLogManager::FormatLogFileName(std::string_view hour, std::int32_t index) {
  std::string name(hour);
  name += '_';
  if (index >= 0 && index < 10) name += '0';
  name += std::to_string(index);
  name += LOG_FILE_EXTENSION;
  return name;
}

ZuLogManager::LogFileName ZuLogManager::GenerateNextFileName() {
  LogFileName next;
  next.hour = HourString(Core::ZuTimeUtils::CurrentUnixMs());
  if (engine::Preferences::GetString(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN) == next.hour) {
    // The index is stored below before any file exists, so every call uses up a name even if no
    // file comes of it. With 100 stored for the current hour, this call gives 101 and the next
    // 102.
    next.index = engine::Preferences::GetInt(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN_INDEX) + 1;
  } else {
    engine::Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN, next.hour);
    next.index = 1;
  }
  engine::Preferences::SetInt(ZuLoggerConfig::PERSIST_KEY_LOG_TIME_SPAN_INDEX, next.index);
  return next;
}

bool ZuLogManager::ParseLoggerFileName(const fs::path& file, std::int64_t& hourNumber, std::int32_t& index) {
  hourNumber = 0;
  index = 0;
  try {
    static const std::regex pattern(R"((\d{10})_(\d+))");
    const std::string stem = file.stem().string();
    std::smatch match;
    // The search is not anchored, so text around the pattern is allowed: "x2024031508_3_y" gives
    // hour 2024031508 and index 3.
    if (!std::regex_search(stem, match, pattern)) return false;
    hourNumber = ToNumber<std::int64_t>(match[1].str());
    index = ToNumber<std::int32_t>(match[2].str());
    return true;
  } catch (const std::exception&) {
    hourNumber = 0;
    index = 0;
    return false;
  }
}

fs::path ZuLogManager::GetOrCreateDirectory(const fs::path& path) {
  if (path.empty()) throw std::logic_error("the client-log folder is not set (ZuLoggerConfig::Initialize)");
  const fs::file_status status = fs::status(path);
  if (!fs::exists(status)) {
    s_logger().Info("Create directory " + path.string());
    fs::create_directories(path);
  } else if (!fs::is_directory(status)) {
    s_logger().Event("Recreate directory " + path.string());
    fs::remove(path);
    fs::create_directories(path);
  }
  return path;
}

void ZuLogManager::DeleteLogFileForReason(const fs::path& file, std::string_view reason) {
  s_logger().Event("Delete " + std::string(reason) + " log file -> " + file.string());
  fs::remove(file);
  // Upload counts are kept by file name, so the count is dropped with the file. The key moves into
  // the lambda, which therefore does not depend on this call's locals.
  std::string key =
      std::string(ZuLoggerConfig::PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT) + file.filename().string();
  Core::TesselContext::RunOnMainThreadLimited(
      [key = std::move(key)] { engine::Preferences::DeleteKey(key); });
}

void ZuLogManager::DeleteIfExpiredOrEmpty(const fs::path& file, std::int64_t keepAfterHour) {
  // Emptiness is tested before the name, so an empty file goes even if its name does not parse. A
  // file with content and no hour in its name is kept, as is one from exactly keepAfterHour.
  if (fs::file_size(file) == 0) {
    DeleteLogFileForReason(file, "empty");
    return;
  }
  std::int64_t hour = 0;
  std::int32_t index = 0;
  if (ParseLoggerFileName(file, hour, index) && hour < keepAfterHour) DeleteLogFileForReason(file, "expired");
}

// The paths are collected first, so callers can delete or rename files without changing a folder
// that is still being iterated. Subfolders are not entered.
std::vector<fs::path> ZuLogManager::LogFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == LOG_FILE_EXTENSION)
      files.push_back(entry.path());
  }
  return files;
}

std::optional<fs::path> ZuLogManager::FreeTarget(const fs::path& dir, const fs::path& name) {
  fs::path target = dir / name;
  // symlink_status does not follow links, so even a link to nowhere counts as a taken name.
  if (!fs::exists(fs::symlink_status(target))) return target;
  std::int64_t hour = 0;
  std::int32_t index = 0;
  if (!ParseLoggerFileName(name, hour, index)) return std::nullopt;
  const std::string hourText = std::to_string(hour);
  // The search starts just after the file's own index: if 2024031408_02.qz is taken, _03 is tried
  // first.
  for (std::int32_t next = std::max(index, 0) + 1; next > 0; ++next) {
    target = dir / FormatLogFileName(hourText, next);
    if (!fs::exists(fs::symlink_status(target))) return target;
  }
  return std::nullopt;
}

void ZuLogManager::MoveAllNoOwnerLogFilesToDirectory(const fs::path& root, const fs::path& dir) {
  for (const fs::path& file : LogFilesIn(root)) {
    const std::optional<fs::path> target = FreeTarget(dir, file.filename());
    if (!target) {
      s_logger().Event("Keep log file " + file.string() + ": " + (dir / file.filename()).string() +
                       " exists");
      continue;
    }
    s_logger().Event("Move log file: " + file.string() + " -> " + target->string());
    // A rename can replace an existing file, which is why the target comes from FreeTarget.
    fs::rename(file, *target);
  }
}

void ZuLogManager::EncryptText(std::span<std::uint8_t> buffer, std::int64_t count,
                               std::span<const std::uint8_t> key, std::int64_t offset) {
  if (count <= 0 || key.empty()) return;
  const std::size_t n = std::min(static_cast<std::size_t>(count), buffer.size());
  // The key position follows the offset in the file, not the place in the buffer: offset 10 with a
  // 4-byte key starts at key[2]. XOR with the same bytes restores the text.
  std::size_t k = static_cast<std::size_t>(offset) % key.size();
  for (std::size_t i = 0; i < n; ++i) {
    buffer[i] ^= key[k];
    if (++k == key.size()) k = 0;
  }
}

void ZuLogManager::WriteLogMessage(std::string_view text, ZuLogFileStream& file,
                                   std::span<std::uint8_t> buffer, std::span<const std::uint8_t> key) {
  for (std::size_t pos = 0; pos < text.size();) {
    // The buffer must not be empty, or n would be 0 and the loop would not advance.
    const std::size_t n = WholeSequences(text, pos, buffer.size());
    std::memcpy(buffer.data(), text.data() + pos, n);
    // length() has to be read before Write adds n to it; here it is still the offset of the
    // piece's first byte.
    EncryptText(buffer, static_cast<std::int64_t>(n), key, file.length());
    file.Write(buffer.data(), n);
    pos += n;
  }
}

bool ZuLogManager::IsUsableFolderName(std::string_view uid) {
  if (uid.empty() || uid == "." || uid == "..") return false;
  return std::none_of(uid.begin(), uid.end(), [](char c) {
    // Where char is signed, UTF-8 bytes would be negative and fail the < 0x20 test; the cast lets
    // such names pass.
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace Zuvanti::Tessel::Logger
