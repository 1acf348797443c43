/*
 * Turns the kit's environment and log level values into text and back, and fills in the
 * configuration a client starts it with. Each configuration setter stores its value and appends
 * its own name to settingOrder_, so the object remembers both the final settings and the order of
 * the calls. Nothing is sent or started from here.
 */
#include "kits/attribution/attribution_kit.h"

#include <array>

namespace kits::attribution {

namespace {
// Both lookups below read this table, so a new level needs a row here. The count must equal the
// number of rows: a larger one would leave a pair with a null name, which LogLevelNamed can't
// compare.
constexpr std::array<std::pair<AttributionLogLevel, const char*>, 7> kLevelNames{{
    {AttributionLogLevel::Verbose, "Verbose"},
    {AttributionLogLevel::Debug, "Debug"},
    {AttributionLogLevel::Info, "Info"},
    {AttributionLogLevel::Warn, "Warn"},
    {AttributionLogLevel::Error, "Error"},
    {AttributionLogLevel::Assert, "Assert"},
    {AttributionLogLevel::Suppress, "Suppress"},
}};
}  // namespace

const char* EnvironmentName(AttributionEnvironment environment) {
  // Every value other than Production reads as "sandbox".
  return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

std::optional<AttributionLogLevel> LogLevelNamed(std::string_view name) {
  // The match is exact, including case: "Warn" finds its level, while "warn" gives nullopt.
  for (const auto& [level, text] : kLevelNames)
    if (name == text) return level;
  return std::nullopt;
}

const char* LogLevelName(AttributionLogLevel level) {
  for (const auto& [known, text] : kLevelNames)
    if (known == level) return text;
  // A level outside the table gives empty text, not null, so callers can build a string from the
  // result.
  return "";
}

void AttributionConfig::SetEventBufferingEnabled(bool enabled) {
  eventBuffering_ = enabled;
  // Repeated calls are all recorded, while the field keeps the last value: false then true leaves
  // true and two entries.
  settingOrder_.push_back("SetEventBufferingEnabled");
}

void AttributionConfig::SetLogLevel(AttributionLogLevel level) {
  logLevel_ = level;
  settingOrder_.push_back("SetLogLevel");
}

void AttributionConfig::SetAppSecret(AppSecret secret) {
  appSecret_ = secret;
  // The order list gets the setter's name only, so the secret does not enter it.
  settingOrder_.push_back("SetAppSecret");
}

void AttributionConfig::SetLaunchDeferredDeeplink(bool launch) {
  launchDeferredDeeplink_ = launch;
  settingOrder_.push_back("SetLaunchDeferredDeeplink");
}

void AttributionConfig::SetDeferredDeeplinkDelegate(DeeplinkDelegate delegate) {
  deeplinkDelegate_ = std::move(delegate);
  settingOrder_.push_back("SetDeferredDeeplinkDelegate");
}

void AttributionConfig::SetDelayStart(double seconds) {
  delayStart_ = seconds;
  settingOrder_.push_back("SetDelayStart");
}

void AttributionConfig::DeactivateSKAdNetworkHandling() {
  // One way: no setter here turns the handling back on.
  skAdNetworkDeactivated_ = true;
  settingOrder_.push_back("DeactivateSKAdNetworkHandling");
}

void AttributionConfig::SetSessionSuccessDelegate(ResultDelegate delegate) {
  // An empty delegate is accepted and recorded as well; the test driver then treats it as not set.
  sessionSuccess_ = std::move(delegate);
  settingOrder_.push_back("SetSessionSuccessDelegate");
}

void AttributionConfig::SetSessionFailureDelegate(ResultDelegate delegate) {
  sessionFailure_ = std::move(delegate);
  settingOrder_.push_back("SetSessionFailureDelegate");
}

void AttributionConfig::SetEventSuccessDelegate(ResultDelegate delegate) {
  eventSuccess_ = std::move(delegate);
  settingOrder_.push_back("SetEventSuccessDelegate");
}

void AttributionConfig::SetEventFailureDelegate(ResultDelegate delegate) {
  eventFailure_ = std::move(delegate);
  settingOrder_.push_back("SetEventFailureDelegate");
}

void AttributionConfig::SetAttributionChangedDelegate(AttributionDelegate delegate) {
  attributionChanged_ = std::move(delegate);
  settingOrder_.push_back("SetAttributionChangedDelegate");
}

}  // namespace kits::attribution
