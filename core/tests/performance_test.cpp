// The device grading over settable system facts: one table of chips, core
// counts, memory and per-model scores against the rank and the graphics part.
#include "core/performance.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/system_info.h"
#include "fixtures/logger_state_test.h"

namespace ZuFramework {
namespace {

class PerformanceTest : public testing::LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    Performance::ResetForTests();
    Device(device_);
  }
  void TearDown() override {
    Performance::ResetForTests();
    engine::SystemInfo::ResetForTests();
    LoggerStateTest::TearDown();
  }
  // A device with no processor or memory part, so the rank is the graphics part.
  static void Device(engine::SystemInfoValues& v) {
    v = engine::SystemInfo::Values();
    v.deviceModel = "Zuvanti Phone 3";
    v.processorCount = 8;
    v.processorFrequency = 0;
    v.systemMemorySize = 0;
    v.graphicsMemorySize = 0;
    v.graphicsDeviceName = "Null Device";
    v.graphicsPixelFillrate = -1;
    engine::SystemInfo::Set(v);
  }
  engine::SystemInfoValues device_;
};

TEST_F(PerformanceTest, RanksFollowTheChipTablesCoresAndMemory) {
  struct Case {
    const char* gpu;
    int fillRate;  // the engine's, -1 unknown
    int cores;
    int mhz;
    int memory;
    int graphicsMemory;
    int renderer;  // estimateRankForRenderer
    int rank;      // GetRankScoreRaw(false)
  };
  const Case cases[] = {
      {"Adreno (TM) 640", -1, 8, 0, 0, 0, 6000, 6000},            // 640 is not listed: nearest 420
      {"Adreno (TM) 305", -1, 8, 0, 0, 0, 528, 528},              // exact: (800 + 80) * 3 / 5
      {"Mali-T760 MP8", -1, 8, 0, 0, 0, 29333, 29333},            // 8 cores
      {"Mali-400 MP", -1, 8, 0, 0, 0, 430, 430},                  // no digits after "mp": 1 core
      {"PowerVR SGX 543MP2", -1, 8, 0, 0, 0, 2091, 2091},         // 543 listed before 545
      {"PowerVR SGX 545", -1, 8, 0, 0, 0, 540, 540},              // exact
      {"PowerVR SGX 542", -1, 8, 0, 0, 0, 430, 430},              // nearest: walks past 543 and 545 to 540
      {"Imagination Power VR 6430", -1, 8, 0, 0, 0, 6430, 6430},  // "power vr", 1 core
      {"GeForce 14", -1, 8, 0, 0, 0, 0, 1000},                    // 13 to 15: 0, the estimate takes 1000
      {"GeForce 16", -1, 8, 0, 0, 0, 1720, 1720},
      {"GeForce 12", -1, 8, 0, 0, 0, 1271, 1271},
      {"NVIDIA Tegra 3", -1, 8, 0, 0, 0, 1600, 1600},
      {"Vivante GC1000T", -1, 8, 0, 0, 0, 3000, 3000},
      {"Vivante GC800 G+", -1, 8, 0, 0, 0, 635, 635},
      {"Vivante GC800 LP", -1, 8, 0, 0, 0, 320, 320},
      {"Acme Render 9", 2500, 8, 0, 0, 0, 2500, 2500},     // unknown chip, fill rate known
      {"Acme Render 9", -1, 8, 0, 0, 0, 0, 1000},          // unknown chip, nothing known
      {"Acme Render 9", -1, 16, 2048, 0, 0, 0, 1013},      // 16 cores count as 12: 13
      {"Acme Render 9", -1, 0, 2048, 0, 0, 0, 1002},       // 0 cores count as 1: 2
      {"Acme Render 9", -1, 4, 4096, 3000, 800, 0, 2011},  // memory 500 + 500; cpu 4 * 4 * 0.7 = 11
      {"Acme Render 9", -1, 4, 409600, 256, -5, 0, 1756},  // cpu capped at half the graphics part
      {"Mali-T760 MP4294967296", -1, 8, 0, 0, 0, 2147483647, 2147483647},  // held, never wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gpu) + " fill " + std::to_string(c.fillRate) + " cores " +
                 std::to_string(c.cores));
    device_.graphicsDeviceName = c.gpu;
    device_.graphicsPixelFillrate = c.fillRate;
    device_.processorCount = c.cores;
    device_.processorFrequency = c.mhz;
    device_.systemMemorySize = c.memory;
    device_.graphicsMemorySize = c.graphicsMemory;
    engine::SystemInfo::Set(device_);
    EXPECT_EQ(Performance::defaultPerformance().estimateRankForRenderer(c.gpu), c.renderer);
    EXPECT_EQ(Performance::GetRankScoreRaw(false), c.rank);
  }
}

TEST_F(PerformanceTest, AnUnknownChipIsLoggedWithItsNameAsReported) {
  EXPECT_EQ(Performance::defaultPerformance().estimateRankForRenderer("Acme Render 9"), 0);
  ASSERT_EQ(capture->lines().size(), 1u);
  EXPECT_EQ(capture->lines()[0].level, ZuLogLevel::INFO);
  EXPECT_EQ(testing::WithoutTime(capture->texts()[0]), "[Info][Zu][Performance] Unknown GPU:Acme Render 9");
}

TEST_F(PerformanceTest, APerModelScoreWinsAndTheFirstScoreIsKept) {
  Performance::SetRankDic({{"Zuvanti Phone 3", 4321}, {"Other", 1}});
  device_.graphicsDeviceName = "Adreno (TM) 640";
  engine::SystemInfo::Set(device_);
  EXPECT_EQ(Performance::GetRankScoreRaw(true), 4321);  // no hardware test
  EXPECT_EQ(Performance::GetRankScoreRaw(false), 6000);
  EXPECT_EQ(Performance::GetRankScore(), 4321);  // the first use takes the table
  Performance::SetRankDic({{"Zuvanti Phone 3", 77}});
  EXPECT_EQ(Performance::GetRankScore(), 4321);  // cached, never cleared
  EXPECT_EQ(Performance::defaultPerformance().loadDeviceRankConfig(),
            (Performance::RankDic{{"Zuvanti Phone 3", 77}}));
}

TEST_F(PerformanceTest, TheFpsEstimateIsCachedAndKeptAfterANewTable) {
  EXPECT_EQ(Performance::defaultPerformance().estimateRankWithFpsInTestScence(30), 500);
  Performance::SetRankDic({{"Zuvanti Phone 3", 9999}});
  EXPECT_EQ(Performance::GetRankScore(), 500);
  EXPECT_EQ(Performance::defaultPerformance().getRank(), 500);
}

TEST_F(PerformanceTest, ReportShowsThePartsWithTheReportedFigures) {
  device_.graphicsDeviceName = "PowerVR SGX 543MP2";
  device_.processorCount = 16;  // not limited in the report
  device_.processorFrequency = 1024;
  device_.systemMemorySize = 3000;
  device_.graphicsMemorySize = 900;
  engine::SystemInfo::Set(device_);
  // CPU: 1024 / 1024 * 16 * (19 / 17 * 0.5) = 8.94 -> 8.
  EXPECT_EQ(Performance::defaultPerformance().getRankInString(), "SM:500 GM:900 CPU:8 GPU:2091");
  device_.graphicsDeviceName = "GeForce 14";
  engine::SystemInfo::Set(device_);
  EXPECT_EQ(Performance::defaultPerformance().getRankInString(), "SM:500 GM:900 CPU:8 GPU:1000");
}

TEST_F(PerformanceTest, NumbersAreReadFromTheFirstDigitRun) {
  struct Case {
    const char* text;
    std::size_t from;
    int value;
    std::size_t after;
  };
  const Case cases[] = {{"sgx 543mp2", 0, 543, 7},
                        {"sgx 543mp2", 7, 2, 10},
                        {"mali-400 mp", 8, 0, 8},
                        {"", 0, 0, 0},
                        {"gc99999999999", 2, 2147483647, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t pos = c.from;
    EXPECT_EQ(Performance::transferString2IntFrom(c.text, pos), c.value);
    EXPECT_EQ(pos, c.after);
  }
  EXPECT_EQ(Performance::getGpuRank(), 10000);
  EXPECT_FLOAT_EQ(Performance::discountForMultiCore(1), 1.0f);
}

}  // namespace
}  // namespace ZuFramework
