// Performance: grades the device with one integer, the rank score (higher is
// stronger), so quality settings can follow it. The score is the scripts'
// per-model table entry, else an estimate from the processor, the memory and,
// above all, the graphics chip, matched against five chip families with
// built-in fill-rate and triangle-rate tables.
//
//   int rank = Performance::GetRankScore();               // cached after the first estimate
//   int fresh = Performance::GetRankScoreRaw(false);      // the hardware estimate, not cached
//   int gpu = Performance::defaultPerformance().estimateRankForRenderer("Adreno (TM) 640");  // 6000
//
// Device facts come from engine::SystemInfo. Main thread only.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/zu_logger.h"

namespace ZuFramework {

class Performance {
 public:
  // (chip version, pixel fill rate, triangle rate), by version from high to low.
  using ChipRow = std::array<int, 3>;
  using ChipTable = std::vector<ChipRow>;
  using RankDic = std::map<std::string, int>;

  ChipTable powervrInfo = {{6430, 6400, 30}, {6230, 6000, 30}, {554, 2000, 100}, {544, 1300, 55},
                           {543, 1200, 55},  {545, 500, 40},   {540, 400, 30},   {535, 200, 20},
                           {531, 150, 15},   {530, 120, 12},   {520, 100, 10}};
  ChipTable nvidiaInfo = {{4, 6400, 0}, {3, 1600, 0}, {2, 1200, 0}};
  ChipTable adrenoInfo = {{420, 10000, 0}, {330, 6000, 0},   {320, 3200, 0},   {305, 800, 80},
                          {302, 600, 80},  {230, 2500, 125}, {225, 2400, 125}, {220, 1600, 88},
                          {205, 540, 57},  {203, 600, 50},   {200, 245, 42}};
  ChipTable maliInfo = {{760, 6000, 0},  {720, 3200, 0}, {678, 5000, 0}, {658, 4200, 0},
                        {628, 4000, 0},  {624, 3200, 0}, {622, 3000, 0}, {604, 5000, 0},
                        {450, 1100, 50}, {400, 400, 30}, {300, 300, 30}, {200, 275, 16}};
  ChipTable gcInfo = {{4000, 2500, 200}, {2000, 1250, 100}, {1000, 650, 50}, {800, 325, 35}, {400, 150, 15}};

  // The instance the static operations use, made on first use.
  static Performance& defaultPerformance();

  static int GetRankScore();
  static int GetRankScoreRaw(bool useRankDic);
  static void SetRankDic(RankDic rankDic);

  // The cached score, estimated with the per-model table on first use.
  int getRank();
  int estimateRank(bool useRankDic);
  // The graphics score; 0 when the chip is not graded.
  int estimateRankForRenderer(const std::string& renderer);
  // fps / 60 * 1000, truncated; becomes the cached score.
  int estimateRankWithFpsInTestScence(float fps);
  // "SM:<mem> GM:<gmem> CPU:<cpu> GPU:<gpu>", the parts of the estimate.
  std::string getRankInString();
  RankDic loadDeviceRankConfig();
  int getCPUFreq();
  int getMemSize();

  static int getGpuRank() { return 10000; }
  static float discountForMultiCore(float coreCount);
  static int rankWith(int coreCount, int fillRate, int triangleRate);
  static bool getDrawPerformance(int version, const ChipTable& table, int& fillRate, int& triangleRate);
  static void getClosedDrawPerformance(int version, const ChipTable& table, int& fillRate, int& triangleRate);
  bool getDrawPerformanceForPowerVRVersion(int version, int& fillRate, int& triangleRate);
  // The first run of decimal digits from pos (pos moves past it); 0 and pos
  // unchanged when there is none. A run beyond the int range reads as INT_MAX.
  static int transferString2IntFrom(const std::string& text, std::size_t& pos);

  // A fresh default instance (score -1) and an empty rankDic.
  static void ResetForTests();

 private:
  static IZuLogger& s_logger();
  // The row of the version (exact, else the nearest) into fillRate and triangleRate.
  static void LookUp(int version, const ChipTable& table, int& fillRate, int& triangleRate);
  int PowerVrRank(const std::string& name);
  int AdrenoRank(const std::string& name);
  int NvidiaRank(const std::string& name);
  int MaliRank(const std::string& name);
  int VivanteRank(const std::string& name);
  int GraphicsPart();

  int _devicePerformanceRank = -1;
  static inline RankDic rankDic;
};

}  // namespace ZuFramework
