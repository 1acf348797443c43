#include "engine/system_info.h"

#include <gtest/gtest.h>

namespace {

using engine::SystemInfo;

TEST(SystemInfo, DescribesThisMachineByDefault) {
  SystemInfo::ResetForTests();
  EXPECT_GE(SystemInfo::processorCount(), 1);
  EXPECT_GT(SystemInfo::systemMemorySize(), 0);
  EXPECT_FALSE(SystemInfo::operatingSystem().empty());
  EXPECT_EQ(SystemInfo::graphicsDeviceName(), "Null Device");
  EXPECT_EQ(SystemInfo::graphicsPixelFillrate(), -1);
  EXPECT_EQ(SystemInfo::is64BitProcess(), sizeof(void*) == 8);
  // Stable, and not the raw machine id.
  const std::string id = SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  SystemInfo::ResetForTests();
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
}

TEST(SystemInfo, TestsDescribeTheDeviceTheyNeed) {
  engine::SystemInfoValues v = SystemInfo::Values();
  v.deviceModel = "Pixel 7";
  v.processorType = "ARMv8 Processor rev 1 (v8l)";
  v.processorFrequency = 2400;
  v.graphicsDeviceName = "Mali-G710";
  v.graphicsMemorySize = 512;
  v.graphicsPixelFillrate = 3200;
  v.is64BitProcess = false;
  SystemInfo::Set(v);
  EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
  EXPECT_EQ(SystemInfo::processorType(), "ARMv8 Processor rev 1 (v8l)");
  EXPECT_EQ(SystemInfo::processorFrequency(), 2400);
  EXPECT_EQ(SystemInfo::graphicsDeviceName(), "Mali-G710");
  EXPECT_EQ(SystemInfo::graphicsMemorySize(), 512);
  EXPECT_EQ(SystemInfo::graphicsPixelFillrate(), 3200);
  EXPECT_FALSE(SystemInfo::is64BitProcess());
  SystemInfo::ResetForTests();
}

}  // namespace
