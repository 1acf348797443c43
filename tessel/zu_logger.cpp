#include "tessel/zu_logger.h"

#include <algorithm>
#include <cctype>

#include "core/zu_async_utils.h"
#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/console.h"
#include "tessel/tessel_context.h"
#include "tessel/zu_date_time_format.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

std::span<const ZuEnumMember<ZuLogLevel>> ZuEnumTraits<ZuLogLevel>::Members() {
  static constexpr ZuEnumMember<ZuLogLevel> kMembers[] = {
      {"DEBUG", ZuLogLevel::DEBUG, {}, "Debug"}, {"INFO", ZuLogLevel::INFO, {}, "Info"},
      {"WARN", ZuLogLevel::WARN, {}, "Warning"}, {"EVENT", ZuLogLevel::EVENT, {}, "Event"},
      {"ERROR", ZuLogLevel::ERROR, {}, "Error"},
  };
  return kMembers;
}

namespace {

using OutputList = std::vector<std::shared_ptr<IZuLoggerOutput>>;

// The output list and the time pattern change rarely and are read by every
// line, from many threads. Each is replaced whole under its mutex and given a
// new version number; a thread keeps its own copy and takes a new one only
// when the version has moved, so lines on several threads share no lock.
template <class T>
class Published {
 public:
  explicit Published(std::shared_ptr<const T> value) : value_(std::move(value)) {}
  void Set(std::shared_ptr<const T> value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    version_.fetch_add(1, std::memory_order_release);
  }
  std::shared_ptr<const T> Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  std::uint64_t version() const { return version_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;  // guarded by mutex_
  std::atomic<std::uint64_t> version_{1};
};

// A thread's own copy of a published value: its control block is the
// thread's, so holding it costs no shared counter.
template <class T>
struct ThreadCopy {
  const Published<T>* source = nullptr;
  std::uint64_t version = 0;
  std::shared_ptr<const T> value;

  const std::shared_ptr<const T>& Read(const Published<T>& from) {
    const std::uint64_t now = from.version();
    if (source != &from || version != now) {
      value = std::make_shared<const T>(*from.Get());
      version = now;
      source = &from;
    }
    return value;
  }
};

std::shared_ptr<IZuLoggerOutput> DefaultOutput() {
  static const auto output = std::make_shared<ZuConsoleLoggerOutput>();
  return output;
}

// Never destroyed: pool threads may log while the process ends.
Published<OutputList>& TheOutputs() {
  static auto* outputs =
      new Published<OutputList>(std::make_shared<const OutputList>(OutputList{DefaultOutput()}));
  return *outputs;
}

std::mutex& OutputsChangeMutex() {  // serialises read-modify-write of the list
  static auto* mutex = new std::mutex();
  return *mutex;
}

Published<ZuDateTimeFormat>& TheTimeFormat() {
  static auto* format = new Published<ZuDateTimeFormat>(
      std::make_shared<const ZuDateTimeFormat>(ZuLogger::DEFAULT_DATE_TIME_FORMAT));
  return *format;
}

// Held by the line while it is written, so an output that logs (and so may
// refresh the thread's copy) cannot free the list under it.
std::shared_ptr<const OutputList> OutputSnapshot() {
  thread_local ThreadCopy<OutputList> copy;
  return copy.Read(TheOutputs());
}

// Used before any output runs, so no nested line can refresh it meanwhile.
const ZuDateTimeFormat& CurrentTimeFormat() {
  thread_local ThreadCopy<ZuDateTimeFormat> copy;
  return *copy.Read(TheTimeFormat());
}

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Characters are counted as UTF-8 sequences: a byte that does not continue a
// sequence starts a character.
bool StartsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

std::size_t CharacterCount(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), StartsCharacter));
}

// The byte offset after `chars` characters from `from` (or the end).
std::size_t AdvanceCharacters(std::string_view s, std::size_t from, std::size_t chars) {
  std::size_t i = from;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && !StartsCharacter(s[i])) ++i;
    --chars;
  }
  return i;
}

void AppendLevel(std::string& text, ZuLogLevel level) {
  text += '[';
  const std::string_view description = EnumExtensions::DescriptionOrEmpty(level);
  if (description.empty()) {
    text += std::to_string(static_cast<int>(level));  // a number without a member keeps its line
  } else {
    text += description;
  }
  text += ']';
}

void AppendError(std::string& text, const std::exception& error) {
  text += '\n';
  text += ZuLogger::SimpleTypeName(typeid(error));
  text += ':';
  text += error.what();
  text += '\n';
  const auto* traced = dynamic_cast<const ZuFramework::IZuStackTraced*>(&error);
  if (traced == nullptr) return;
  const std::string trace = traced->StackTrace();
  const int max = ZuLogger::MaxStackTraceLength();
  if (ZuLogger::IsStackTraceLengthLimited() && max >= 0) {
    text.append(trace, 0, AdvanceCharacters(trace, 0, static_cast<std::size_t>(max)));
  } else {
    text += trace;
  }
}

// Gives the builder back to the pool however the line ends.
class PooledBuilder {
 public:
  PooledBuilder() : builder_(ZuLogger::StringBuilderPool().Retrive()) {
    if (!builder_) builder_ = std::make_unique<ZuStringBuilder>(8192);
  }
  ~PooledBuilder() { ZuLogger::StringBuilderPool().Recycle(std::move(builder_)); }
  PooledBuilder(const PooledBuilder&) = delete;
  PooledBuilder& operator=(const PooledBuilder&) = delete;
  std::string& text() { return builder_->text; }

 private:
  std::unique_ptr<ZuStringBuilder> builder_;
};

// A line of no more bytes than the page length has no more characters either,
// so short lines skip the count and the platform query.
bool PagingApplies(std::string_view text, int pageLength, std::size_t& characters) {
  if (pageLength <= 100 || text.size() <= static_cast<std::size_t>(pageLength)) return false;
  if (!ZuLogger::IsAndroidPagingEnabled()) return false;
  characters = CharacterCount(text);
  return characters > static_cast<std::size_t>(pageLength) &&
         engine::Application::platform() == engine::RuntimePlatform::Android;
}

void EmitPages(const OutputList& outputs, ZuLogLevel level, std::string_view text, std::size_t characters,
               int pageLength) {
  const std::size_t page = static_cast<std::size_t>(pageLength);
  const std::size_t count = (characters + page - 1) / page;
  PooledBuilder pageBuilder;
  std::string& out = pageBuilder.text();
  std::size_t at = 0;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::size_t end = AdvanceCharacters(text, at, page);
    out.clear();
    out += '[';
    out += std::to_string(k);
    out += '/';
    out += std::to_string(count);
    out += ']';
    out.append(text, at, end - at);
    at = end;
    for (const auto& output : outputs) output->Log(level, out);
  }
}

}  // namespace

void ZuConsoleLoggerOutput::Log(ZuLogLevel level, std::string_view text) {
  if (level == ZuLogLevel::ERROR) {
    engine::Console::Error(text);
  } else if (level == ZuLogLevel::WARN) {
    engine::Console::Warning(text);
  } else {
    engine::Console::Log(text);
  }
}

std::shared_ptr<ZuLogger> ZuLogger::GetLogger(std::string_view tag) {
  return std::make_shared<ZuLogger>(std::string(tag));
}

IZuLogger& ZuLogger::ClassLogger(std::string_view tag) {
  auto* logger = new ZuLogger(std::string(tag));  // kept for the life of the process
  logger->WithPrefixTag(TESSEL_TAG);
  return *logger;
}

std::string ZuLogger::SimpleTypeName(const std::type_info& type) {
  return ZuFramework::ZuLogger::SimpleTypeName(type);
}

void ZuLogger::SetLevel(ZuLogLevel level) {
  std::string name;
  try {
    name = EnumExtensions::GetName(level);
  } catch (const std::invalid_argument&) {
    name = std::to_string(static_cast<int>(level));
  }
  engine::Console::Warning("Set Log level to ==> " + name);
  s_level.store(static_cast<int>(level), std::memory_order_relaxed);
}

std::vector<std::shared_ptr<IZuLoggerOutput>> ZuLogger::GetLoggerOutputList() {
  return *TheOutputs().Get();
}

void ZuLogger::AddLoggerOutput(std::shared_ptr<IZuLoggerOutput> output) {
  if (!output) return;
  std::lock_guard lock(OutputsChangeMutex());
  const auto current = TheOutputs().Get();
  if (std::find(current->begin(), current->end(), output) != current->end()) return;
  auto next = std::make_shared<OutputList>(*current);
  next->push_back(std::move(output));
  TheOutputs().Set(std::move(next));
}

std::string ZuLogger::DateTimeFormat() {
  return TheTimeFormat().Get()->pattern();
}

void ZuLogger::SetDateTimeFormat(std::string_view format) {
  TheTimeFormat().Set(std::make_shared<const ZuDateTimeFormat>(format));
}

ZuPool<ZuStringBuilder>& ZuLogger::StringBuilderPool() {
  static ZuPool<ZuStringBuilder>* pool = [] {
    auto factory = std::make_shared<ConstructorFactory<ZuStringBuilder>>();
    factory->WithArgs(8192);
    // Never destroyed: pool threads may log while the process ends.
    auto* p = new ZuPool<ZuStringBuilder>(factory, 0, 100);
    p->SetOnRecycleProcessor([](ZuStringBuilder& b) {
      b.text.clear();
      return true;
    });
    return p;
  }();
  return *pool;
}

void ZuLogger::ResetForTests() {
  s_level.store(static_cast<int>(ZuLogLevel::DEBUG));
  s_threadId.store(false);
  s_frameSeq.store(false);
  s_stackLimited.store(true);
  s_maxStack.store(4096);
  s_paging.store(true);
  s_pageLength.store(900);
  SetDateTimeFormat(DEFAULT_DATE_TIME_FORMAT);
  std::lock_guard lock(OutputsChangeMutex());
  TheOutputs().Set(std::make_shared<const OutputList>(OutputList{DefaultOutput()}));
}

void ZuLogger::ClearLoggerOutputsForTests() {
  std::lock_guard lock(OutputsChangeMutex());
  TheOutputs().Set(std::make_shared<const OutputList>());
}

IZuLogger& ZuLogger::WithExtraTag(std::string_view tag) {
  std::lock_guard lock(tagsMutex_);
  extraTag_ = std::string(tag);
  return *this;
}

IZuLogger& ZuLogger::WithPrefixTag(std::string_view tag) {
  std::lock_guard lock(tagsMutex_);
  prefixTag_ = std::string(tag);
  return *this;
}

void ZuLogger::AppendTags(std::string& text) const {
  std::lock_guard lock(tagsMutex_);
  for (const std::string* tag : {&prefixTag_, &Tag, &extraTag_}) {
    if (IsBlank(*tag)) continue;
    text += '[';
    text += *tag;
    text += ']';
  }
}

void ZuLogger::Log(ZuLogLevel level, std::string_view message, const std::exception* error) {
  if (!CanLog(level)) return;
  PooledBuilder builder;
  std::string& text = builder.text();
  CurrentTimeFormat().Append(text, ZuTimeUtils::CurrentUnixMs());
  AppendLevel(text, level);
  if (s_frameSeq.load(std::memory_order_relaxed)) {
    text += "[F:";
    text += std::to_string(TesselContext::LiveFrameCount());
    text += ']';
  }
  if (s_threadId.load(std::memory_order_relaxed)) {
    text += "[T:";
    text += std::to_string(ZuFramework::ZuAsyncUtils::CurrentManagedThreadId());
    text += ']';
  }
  AppendTags(text);
  if (!IsBlank(message)) {
    text += ' ';
    text += message;
  }
  if (error != nullptr) AppendError(text, *error);

  // Outputs run on a snapshot of the list, without its lock, so an output may
  // log or add outputs itself.
  const auto outputs = OutputSnapshot();
  const int pageLength = AndroidPageLength();
  std::size_t characters = 0;
  if (PagingApplies(text, pageLength, characters)) {
    EmitPages(*outputs, level, text, characters, pageLength);
    return;
  }
  for (const auto& output : *outputs) output->Log(level, text);
}

void LogErrorOf(IZuLogger& logger, std::exception_ptr error, std::string_view nonStandard) {
  if (!logger.canLogError()) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    logger.Error(e);
  } catch (...) {
    logger.Error(std::string(nonStandard));
  }
}

}  // namespace Zuvanti::Tessel::Core
