#include "core/zu_logger.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/zu_async_utils.h"
#include "engine/application.h"
#include "engine/console.h"

namespace ZuFramework {

const std::vector<ZuEnumMember<ZuLogLevel>>& ZuEnumMembers<ZuLogLevel>::Members() {
  static const std::vector<ZuEnumMember<ZuLogLevel>> members = {
      {"INVALID", ZuLogLevel::INVALID, ""},     {"DEBUG", ZuLogLevel::DEBUG, "Debug"},
      {"INFO", ZuLogLevel::INFO, "Info"},       {"WARN", ZuLogLevel::WARN, "Warning"},
      {"EVENT", ZuLogLevel::EVENT, "Event"},    {"ERROR", ZuLogLevel::ERROR, "Error"},
      {"MAX_LEVEL", ZuLogLevel::MAX_LEVEL, ""},
  };
  return members;
}

namespace {

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The line's level text: the display text of a member; a number without a
// member is written as the number so that the line is not lost.
std::string LevelText(ZuLogLevel level) {
  for (const auto& m : ZuEnumMembers<ZuLogLevel>::Members())
    if (m.value == level) return std::string(m.description.empty() ? m.name : m.description);
  return std::to_string(static_cast<int>(level));
}

void AppendTime(std::string& out) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d+00", tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms));
  out += buf;
}

struct OutputList {
  std::mutex mutex;
  std::shared_ptr<const std::vector<std::shared_ptr<IZuLoggerOutput>>> list;  // guarded by mutex
};

std::shared_ptr<IZuLoggerOutput> DefaultOutput() {
  static const auto output = std::make_shared<ZuEngineDebugLoggerOutput>();
  return output;
}

OutputList& Outputs() {
  static OutputList outputs{{},
                            std::make_shared<const std::vector<std::shared_ptr<IZuLoggerOutput>>>(
                                std::vector<std::shared_ptr<IZuLoggerOutput>>{DefaultOutput()})};
  return outputs;
}

std::shared_ptr<const std::vector<std::shared_ptr<IZuLoggerOutput>>> OutputSnapshot() {
  auto& o = Outputs();
  std::lock_guard lock(o.mutex);
  return o.list;
}

// Gives a builder back to the pool however the line ends.
class PooledBuilder {
 public:
  PooledBuilder() : builder_(ZuLogger::StringBuilderPool().Retrive()) {
    if (!builder_) builder_ = std::make_unique<ZuTextBuilder>(8192);
  }
  ~PooledBuilder() { ZuLogger::StringBuilderPool().Recycle(std::move(builder_)); }
  std::string& text() { return builder_->text; }

 private:
  std::unique_ptr<ZuTextBuilder> builder_;
};

}  // namespace

std::string ZuLogValues::Join() const {
  std::string out;
  for (const auto& v : values) {
    if (!out.empty()) out += ' ';
    if (v.text()) out += *v.text();
  }
  return out;
}

std::string IZuLogger::SafeCall(const ZuMessageFactory& factory) {
  try {
    return factory();
  } catch (const std::exception& e) {
    return std::string("(message factory failed: ") + e.what() + ")";
  } catch (...) {
    return "(message factory failed)";
  }
}

void ZuEngineDebugLoggerOutput::Log(ZuLogLevel level, std::string_view message, const engine::Object*) {
  // The console has no context object; the target is not shown.
  if (level == ZuLogLevel::ERROR)
    engine::Console::Error(message);
  else if (level == ZuLogLevel::WARN)
    engine::Console::Warning(message);
  else
    engine::Console::Log(message);
}

std::shared_ptr<ZuLogger> ZuLogger::GetLogger(std::string_view tag) {
  return std::make_shared<ZuLogger>(std::string(tag));
}

std::shared_ptr<ZuLogger> ZuLogger::GetZuLogger(std::string_view tag) {
  auto logger = GetLogger(tag);
  logger->WithPrefixZuTag();
  return logger;
}

std::string ZuLogger::SimpleTypeName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  std::free(raw);
  // Drop template arguments, then the namespaces.
  if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

void ZuLogger::SetLevel(ZuLogLevel level) {
  std::string name;
  bool named = false;
  for (const auto& m : ZuEnumMembers<ZuLogLevel>::Members())
    if (m.value == level) {
      name = std::string(m.name);
      named = true;
      break;
    }
  if (!named) name = std::to_string(static_cast<int>(level));
  engine::Console::Log("Set Log level to ==> " + name);
  s_level.store(static_cast<int>(level), std::memory_order_relaxed);
}

void ZuLogger::AddLoggerOutput(std::shared_ptr<IZuLoggerOutput> output) {
  if (!output) return;
  auto& o = Outputs();
  std::lock_guard lock(o.mutex);
  if (std::find(o.list->begin(), o.list->end(), output) != o.list->end()) return;
  auto next = std::make_shared<std::vector<std::shared_ptr<IZuLoggerOutput>>>(*o.list);
  next->push_back(std::move(output));
  o.list = std::move(next);
}

std::vector<std::shared_ptr<IZuLoggerOutput>> ZuLogger::GetLoggerOutputList() {
  return *OutputSnapshot();
}

ZuPool<ZuTextBuilder>& ZuLogger::StringBuilderPool() {
  static ZuPool<ZuTextBuilder>* pool = [] {
    auto factory = std::make_shared<ZuConstructorFactory<ZuTextBuilder>>();
    factory->WithArgs(8192);
    // Never destroyed: worker threads may log while the process ends.
    auto* p = new ZuPool<ZuTextBuilder>(factory, 0, 100);
    p->SetOnRecycleProcessor([](ZuTextBuilder& b) {
      b.text.clear();
      return true;
    });
    return p;
  }();
  return *pool;
}

void ZuLogger::ResetForTests() {
  s_level.store(static_cast<int>(ZuLogLevel::DEBUG));
  s_logThreadIdEnabled.store(false);
  s_stackLimited.store(true);
  s_maxStack.store(4096);
  s_paging.store(true);
  s_pageLength.store(900);
  auto& o = Outputs();
  std::lock_guard lock(o.mutex);
  o.list = std::make_shared<const std::vector<std::shared_ptr<IZuLoggerOutput>>>(
      std::vector<std::shared_ptr<IZuLoggerOutput>>{DefaultOutput()});
}

void ZuLogger::ClearLoggerOutputsForTests() {
  auto& o = Outputs();
  std::lock_guard lock(o.mutex);
  o.list = std::make_shared<const std::vector<std::shared_ptr<IZuLoggerOutput>>>();
}

IZuLogger& ZuLogger::WithExtraTag(std::string_view tag) {
  std::lock_guard lock(tagsMutex_);
  _extraTag = std::string(tag);
  return *this;
}

IZuLogger& ZuLogger::WithPrefixTag(std::string_view tag) {
  std::lock_guard lock(tagsMutex_);
  _prefixTag = std::string(tag);
  return *this;
}

IZuLogger& ZuLogger::WithPrefixZuTag() {
  return WithPrefixTag(ZU_TAG);
}

std::string ZuLogger::prefixTag() const {
  std::lock_guard lock(tagsMutex_);
  return _prefixTag;
}

std::string ZuLogger::extraTag() const {
  std::lock_guard lock(tagsMutex_);
  return _extraTag;
}

void ZuLogger::doLog(ZuLogLevel level, std::string_view msg) {
  Write(level, msg, nullptr, nullptr);
}

std::string ZuLogger::getLevelDesc(ZuLogLevel level) const {
  const int n = static_cast<int>(level);
  if (n < 1 || n > 5) return {};
  return LevelText(level);
}

void ZuLogger::Emit(const std::vector<std::shared_ptr<IZuLoggerOutput>>& outputs, ZuLogLevel level,
                    std::string_view text, const engine::Object* target) {
  for (const auto& output : outputs) {
    try {
      output->Log(level, text, target);
    } catch (...) {
      // A failing output loses this line; the others still get it.
    }
  }
}

void ZuLogger::Write(ZuLogLevel level, std::string_view msg, const std::exception* e,
                     const engine::Object* target) {
  if (!CanLog(level)) return;
  try {
    PooledBuilder builder;
    std::string& text = builder.text();
    AppendTime(text);
    text += '[';
    text += LevelText(level);
    text += ']';
    if (s_logThreadIdEnabled.load(std::memory_order_relaxed)) {
      text += "[T:";
      text += std::to_string(ZuAsyncUtils::CurrentManagedThreadId());
      text += ']';
    }
    {
      std::lock_guard lock(tagsMutex_);
      const std::string* tags[] = {&_prefixTag, &Tag, &_extraTag};
      for (const std::string* tag : tags) {
        if (IsBlank(*tag)) continue;
        text += '[';
        text += *tag;
        text += ']';
      }
    }
    if (!IsBlank(msg)) {
      text += ' ';
      text += msg;
    }
    if (e) {
      text += '\n';
      text += SimpleTypeName(typeid(*e));
      text += ':';
      text += e->what();
      text += '\n';
      if (const auto* traced = dynamic_cast<const IZuStackTraced*>(e)) {
        std::string trace = traced->StackTrace();
        const int max = s_maxStack.load();
        if (s_stackLimited.load() && max >= 0 && trace.size() > static_cast<std::size_t>(max))
          trace.resize(max);
        text += trace;
      }
    }

    const auto outputs = OutputSnapshot();
    const int pageLength = s_pageLength.load();
    if (s_paging.load() && engine::Application::platform() == engine::RuntimePlatform::Android &&
        pageLength > 100 && text.size() > static_cast<std::size_t>(pageLength)) {
      const std::size_t page = static_cast<std::size_t>(pageLength);
      const std::size_t count = (text.size() + page - 1) / page;
      PooledBuilder pageBuilder;
      std::string& out = pageBuilder.text();
      for (std::size_t k = 1; k <= count; ++k) {
        out.clear();
        out += '[';
        out += std::to_string(k);
        out += '/';
        out += std::to_string(count);
        out += ']';
        out.append(text, (k - 1) * page, page);
        Emit(*outputs, level, out, target);
      }
      return;
    }
    Emit(*outputs, level, text, target);
  } catch (...) {
    // Out of memory while building the line: the line is lost, the caller goes on.
  }
}

void ZuLogger::Installer::InstallBindings() {
  GetContainer()
      .Bind<IZuLogger>()
      .FromMethod([](di::InjectContext& ctx) -> std::shared_ptr<ZuLogger> {
        if (!ctx.targetKey || ctx.targetObject == nullptr)
          throw std::logic_error("IZuLogger is injected into members of existing objects only");
        std::string name;
        std::string ns;
        if (ctx.targetType) {
          name = ctx.targetType->name();
          ns = ctx.targetType->namespaceName();
        } else {
          name = di::DemangledName(*ctx.targetKey);
          if (auto colon = name.rfind("::"); colon != std::string::npos) {
            ns = name.substr(0, colon);
            name.erase(0, colon + 2);
          }
        }
        auto logger = GetLogger(name);
        if (ns.rfind("ZuFramework", 0) == 0) logger->WithPrefixZuTag();
        return logger;
      })
      .AsTransient();
}

}  // namespace ZuFramework
