#include "core/performance.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>

#include "engine/system_info.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// Truncation toward zero; a value outside the int range (or not finite) is
// held at the nearest end instead of being undefined.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The position just after the first occurrence of word (which is present).
std::size_t After(const std::string& text, const std::string& word) {
  return text.find(word) + word.size();
}

// The core count after a version read up to pos: two characters on (past
// "mp"), when that is still inside the name; 0 and none count as 1.
int CoreCountAt(const std::string& name, std::size_t pos) {
  if (pos + 2 >= name.size()) return 1;
  pos += 2;
  const int count = Performance::transferString2IntFrom(name, pos);
  return count == 0 ? 1 : count;
}

std::unique_ptr<Performance>& DefaultSlot() {
  static std::unique_ptr<Performance> instance;
  return instance;
}

}  // namespace

IZuLogger& Performance::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("Performance");
  return *logger;
}

Performance& Performance::defaultPerformance() {
  ZU_DCHECK_MAIN_THREAD();
  auto& slot = DefaultSlot();
  if (!slot) slot = std::make_unique<Performance>();
  return *slot;
}

int Performance::GetRankScore() {
  ZU_DCHECK_MAIN_THREAD();
  return defaultPerformance().getRank();
}

int Performance::GetRankScoreRaw(bool useRankDic) {
  ZU_DCHECK_MAIN_THREAD();
  return defaultPerformance().estimateRank(useRankDic);
}

void Performance::SetRankDic(RankDic dic) {
  ZU_DCHECK_MAIN_THREAD();
  rankDic = std::move(dic);
}

void Performance::ResetForTests() {
  DefaultSlot().reset();
  rankDic.clear();
}

int Performance::getRank() {
  if (_devicePerformanceRank == -1) _devicePerformanceRank = estimateRank(true);
  return _devicePerformanceRank;
}

int Performance::estimateRank(bool useRankDic) {
  if (useRankDic) {
    auto it = rankDic.find(engine::SystemInfo::deviceModel());
    if (it != rankDic.end()) return it->second;
  }
  const int cores = std::clamp(engine::SystemInfo::processorCount(), 1, 12);
  const int cpu = TruncateToInt(discountForMultiCore(static_cast<float>(cores)) *
                                static_cast<float>((getCPUFreq() / 1024) * cores));
  const int memory =
      std::min(getMemSize(), 500) + std::clamp(engine::SystemInfo::graphicsMemorySize(), 0, 500);
  const int gpu = GraphicsPart();
  // In 64 bits: a chip name with an absurd core count grades at INT_MAX, never wraps.
  const long long score = static_cast<long long>(gpu) + memory + std::min(cpu, gpu / 2);
  return static_cast<int>(std::min<long long>(score, INT_MAX));
}

int Performance::GraphicsPart() {
  const int gpu = estimateRankForRenderer(engine::SystemInfo::graphicsDeviceName());
  return gpu == 0 ? 1000 : gpu;
}

int Performance::estimateRankForRenderer(const std::string& renderer) {
  const std::string name = Lower(renderer);
  if (Contains(name, "powervr") || Contains(name, "power vr")) return PowerVrRank(name);
  if (Contains(name, "adreno")) return AdrenoRank(name);
  if (Contains(name, "geforce") || Contains(name, "tegra")) return NvidiaRank(name);
  if (Contains(name, "mali")) return MaliRank(name);
  if (Contains(name, "gc")) return VivanteRank(name);
  const int fillRate = engine::SystemInfo::graphicsPixelFillrate();
  if (fillRate >= 0) return rankWith(1, fillRate, 0);
  s_logger().Info("Unknown GPU:" + renderer);
  return 0;
}

int Performance::PowerVrRank(const std::string& name) {
  std::size_t pos = After(name, "vr");
  const int version = transferString2IntFrom(name, pos);
  const int cores = CoreCountAt(name, pos);
  int fillRate = 0, triangleRate = 0;
  if (!getDrawPerformanceForPowerVRVersion(version, fillRate, triangleRate))
    getClosedDrawPerformance(version, powervrInfo, fillRate, triangleRate);
  return rankWith(cores, fillRate, triangleRate);
}

int Performance::AdrenoRank(const std::string& name) {
  std::size_t pos = After(name, "adreno");
  int fillRate = 0, triangleRate = 0;
  LookUp(transferString2IntFrom(name, pos), adrenoInfo, fillRate, triangleRate);
  return rankWith(1, fillRate, triangleRate) * 3 / 5;
}

int Performance::NvidiaRank(const std::string& name) {
  int fillRate = 0, triangleRate = 0;
  if (Contains(name, "tegra")) {
    std::size_t pos = After(name, "tegra");
    LookUp(transferString2IntFrom(name, pos), nvidiaInfo, fillRate, triangleRate);
  } else {
    std::size_t pos = After(name, "geforce");
    const int version = transferString2IntFrom(name, pos);
    if (version >= 16) {
      fillRate = 1600;
      triangleRate = 120;
    } else if (version <= 12) {
      fillRate = 1200;
      triangleRate = 71;
    }
  }
  return rankWith(1, fillRate, triangleRate);
}

int Performance::MaliRank(const std::string& name) {
  std::size_t pos = After(name, "mali");
  const int version = transferString2IntFrom(name, pos);
  const int cores = CoreCountAt(name, pos);
  int fillRate = 0, triangleRate = 0;
  LookUp(version, maliInfo, fillRate, triangleRate);
  return rankWith(cores, fillRate, triangleRate);
}

int Performance::VivanteRank(const std::string& name) {
  std::size_t pos = After(name, "gc");
  const int version = transferString2IntFrom(name, pos);
  int fillRate = 0, triangleRate = 0;
  LookUp(version, gcInfo, fillRate, triangleRate);
  if (version == 800 && EndsWith(name, "g+")) {
    fillRate += 250;
    triangleRate += 25;
  } else if (version == 800 && EndsWith(name, "lp")) {
    fillRate -= 10;
    triangleRate -= 30;
  } else if (version == 1000 && EndsWith(name, "t")) {
    fillRate = 2800;
    triangleRate = 200;
  }
  return rankWith(1, fillRate, triangleRate);
}

int Performance::estimateRankWithFpsInTestScence(float fps) {
  _devicePerformanceRank = TruncateToInt(fps / 60.0f * 1000.0f);
  return _devicePerformanceRank;
}

std::string Performance::getRankInString() {
  const int count = engine::SystemInfo::processorCount();
  const float cpuFigure = static_cast<float>(getCPUFreq()) * 1.0f / 1024.0f * static_cast<float>(count) *
                          discountForMultiCore(static_cast<float>(count));
  const int gpu = GraphicsPart();
  return "SM:" + std::to_string(std::min(getMemSize(), 500)) +
         " GM:" + std::to_string(engine::SystemInfo::graphicsMemorySize()) +
         " CPU:" + std::to_string(std::min(TruncateToInt(cpuFigure), gpu / 2)) +
         " GPU:" + std::to_string(gpu);
}

Performance::RankDic Performance::loadDeviceRankConfig() {
  return rankDic;
}

int Performance::getCPUFreq() {
  return engine::SystemInfo::processorFrequency();
}

int Performance::getMemSize() {
  return engine::SystemInfo::systemMemorySize();
}

float Performance::discountForMultiCore(float coreCount) {
  return (coreCount + 3.0f) / (coreCount + 1.0f) * 0.5f;
}

int Performance::rankWith(int coreCount, int fillRate, int triangleRate) {
  const float rates = static_cast<float>(coreCount) * static_cast<float>(fillRate + triangleRate);
  return TruncateToInt(discountForMultiCore(static_cast<float>(coreCount)) * rates);
}

bool Performance::getDrawPerformance(int version, const ChipTable& table, int& fillRate, int& triangleRate) {
  for (const ChipRow& row : table) {
    if (row[0] == version) {
      fillRate = row[1];
      triangleRate = row[2];
      return true;
    }
  }
  return false;
}

void Performance::getClosedDrawPerformance(int version, const ChipTable& table, int& fillRate,
                                           int& triangleRate) {
  if (table.empty()) return;
  const ChipRow* chosen = &table.back();
  for (const ChipRow& row : table) {
    if (row[0] <= version) {
      chosen = &row;
      break;
    }
  }
  fillRate = (*chosen)[1];
  triangleRate = (*chosen)[2];
}

bool Performance::getDrawPerformanceForPowerVRVersion(int version, int& fillRate, int& triangleRate) {
  return getDrawPerformance(version, powervrInfo, fillRate, triangleRate);
}

void Performance::LookUp(int version, const ChipTable& table, int& fillRate, int& triangleRate) {
  if (!getDrawPerformance(version, table, fillRate, triangleRate))
    getClosedDrawPerformance(version, table, fillRate, triangleRate);
}

int Performance::transferString2IntFrom(const std::string& text, std::size_t& pos) {
  std::size_t start = pos;
  while (start < text.size() && !std::isdigit(static_cast<unsigned char>(text[start]))) ++start;
  if (start >= text.size()) return 0;
  std::size_t end = start;
  long long value = 0;
  for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])); ++end)
    value = std::min<long long>(value * 10 + (text[end] - '0'), INT_MAX);
  pos = end;
  return static_cast<int>(value);
}

}  // namespace ZuFramework
