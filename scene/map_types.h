// The map board's vocabulary: the enumerations the board's cells, regions
// and commands use (values fixed, gaps included, as scripts and stored scenes
// carry them as numbers), the value records the scripts make with New, and
// the plain records of the board authoring tool.
//
//   ZuFramework::BoardChange change{ZuFramework::ChangeType::End, 3};
//   std::optional<std::string_view> name = ZuFramework::BoardTypeName(ZuFramework::BoardType::Gold);  //
//   "Gold"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/object.h"
#include "engine/vector.h"

namespace ZuFramework {

class MapAssist;

enum class GridType : std::int32_t {
  Board = 0,
  Collect = 1,
  Building = 2,
  OtherBuilding = 3,
  OtherCollect = 5,
  RegionLock = 6
};
enum class BoardType : std::int32_t {
  None = 0,
  Go = 1,
  Dungeon = 2,
  Gold = 3,
  LargeGold = 4,
  Energy = 5,
  CollectTool = 6,
  Random = 7,
  Transmit = 8,
  Drop = 9
};
enum class CollectType : std::int32_t { None = 0, Chocolate = 1, Butter = 2, Candy = 3 };
enum class BuildingType : std::int32_t { First = 1, Second = 2, Third = 3 };
enum class SpecialBuildingType : std::int32_t {
  None = 0,
  ChocolateFactory = 1,
  ButterFactory = 2,
  CandyFactory = 3,
  Transmit = 4,
  OrderFactory = 5,
  MainCity = 6
};
enum class RegionType : std::int32_t { Normal = 0, Dungeon = 1 };
enum class ChangeType : std::int32_t { Start = 0, End = 1 };
enum class CollectWeight : std::int32_t { Min = 0, Minddle = 1, Max = 2 };
enum class RecordType : std::int32_t { Draw = 0, Erase = 1 };
enum class OperationType : std::int32_t { Draw = 0, Setup = 1 };
enum class SimulatorType : std::int32_t { Down = 0, Press = 1, Up = 2 };
enum class ChangeCommandType : std::int32_t { None = 0, Show = 1, Hide = 2, Move = 3, Scale = 4 };
enum class ExecuteType : std::int32_t { Sequence = 0, Parallel = 1 };
enum class CommandStatus : std::int32_t { None = 0, Ready = 1, Doing = 2, Done = 3 };

// The member name of a board type ("Gold" for 3); none for a value without one.
std::optional<std::string_view> BoardTypeName(BoardType type);

// A change entry of a cell: when (start or end) and in which region.
struct BoardChange {
  ChangeType _changeType = ChangeType::Start;
  std::int32_t regionIndex = 0;
  std::int32_t changeType() const { return static_cast<std::int32_t>(_changeType); }
};

// A bind of a cell to a board id of another region.
struct BoardBind {
  std::int32_t regionIndex = 0;
  std::int32_t ID = 0;
};

struct ReUnlock {
  std::int32_t regionIndex = 0;
  std::int32_t ID = 0;
};

// The board authoring tool's records.
struct GridCoordinates {
  GridCoordinates(std::int32_t x_, std::int32_t z_) : x(x_), z(z_) {}
  std::int32_t X() const { return x; }
  std::int32_t Z() const { return z; }
  std::int32_t x = 0;
  std::int32_t z = 0;
};

struct GridRecord {
  GridRecord(RecordType type, MapAssist* cell);  // map_assist.cpp
  RecordType recordType = RecordType::Draw;
  engine::Handle<MapAssist> mapAssist;
};

struct EmptyCell {
  std::array<engine::Handle<MapAssist>, 7> attachMA{};
  GridCoordinates coordinates{0, 0};
  engine::Vector3 localPosition{};
};

struct FolderLoader {};
struct MapConst {};
struct SceneData {};

}  // namespace ZuFramework
