// Loading schemas: failures with positions, import order, loading a changed file again, clearing, type
// queries and states.
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pb_test_util.h"

namespace {

namespace gp = google::protobuf;

gp::FileDescriptorSet ReadSet(const std::string& name) {
  gp::FileDescriptorSet set;
  EXPECT_TRUE(set.ParseFromString(ReadFileBytes(SetPath(name))));
  return set;
}

class PbSchemaTest : public ::testing::Test {
 protected:
  std::string Table(const std::string& expr) { return lua.Run("return " + expr); }
  LuaPb lua;
};

TEST_F(PbSchemaTest, ChangedFileLoadedAgainServesTheNewSchema) {
  ASSERT_TRUE(lua.LoadSet("reload_v1.pb"));
  ASSERT_EQ(lua.Run("v1 = pb.encode('zureload.Config', {version = 1, title = 'old'}) return "
                    "pb.decode('zureload.Config', v1)"),
            Table("{version = 1, title = 'old'}"));
  ASSERT_TRUE(lua.LoadSet("reload_v2.pb"));
  EXPECT_EQ(lua.Run("return pb.decode('zureload.Config', pb.encode('zureload.Config', "
                    "{version = 2, score = 77, mode = 'ON', title = 'ignored'}))"),
            Table("{version = 2, score = 77, mode = 'ON'}"));
  // Old bytes read with the new schema: field 2 no longer matches and is skipped.
  EXPECT_EQ(lua.Run("return pb.decode('zureload.Config', v1)"),
            Table("{version = 1, score = 0, mode = 'OFF'}"));
  EXPECT_EQ(lua.Run("return {pb.type('zureload.Mode')}"), Table("{'.zureload.Mode', 'Mode', 'enum'}"));
  EXPECT_EQ(lua.Run("return {pb.field('zureload.Config', 2)}"),
            Table("{'score', 2, 'int64', nil, 'optional'}"));
  // And back again.
  ASSERT_TRUE(lua.LoadSet("reload_v1.pb"));
  EXPECT_EQ(lua.Run("return {pb.type('zureload.Mode')}"), Table("{}"));
  EXPECT_EQ(lua.Run("return pb.decode('zureload.Config', v1)"), Table("{version = 1, title = 'old'}"));
}

TEST_F(PbSchemaTest, FilesMayComeBeforeTheirImports) {
  gp::FileDescriptorSet set = ReadSet("test_importer.pb");
  ASSERT_EQ(set.file_size(), 2);
  ASSERT_EQ(set.file(1).name(), "test_importer.proto");
  set.mutable_file()->SwapElements(0, 1);
  lua.SetBytes("set", set.SerializeAsString());
  EXPECT_EQ(lua.Run("return pb.load(set)"), "true");
  EXPECT_EQ(lua.Run("return pb.decode('zuimport.Holder', pb.encode('zuimport.Holder', {inner = {id = 2}, "
                    "color = 'GREEN'}))"),
            Table("{inner = {id = 2, label = ''}, color = 'GREEN'}"));
}

TEST_F(PbSchemaTest, FileWaitsForImportLoadedLater) {
  gp::FileDescriptorSet set = ReadSet("test_importer.pb");
  gp::FileDescriptorSet importer;
  *importer.add_file() = set.file(1);
  lua.SetBytes("importer", importer.SerializeAsString());
  EXPECT_EQ(lua.Run("return pb.load(importer)"), "true");
  EXPECT_EQ(lua.Run("return {pb.type('zuimport.Holder')}"), Table("{}"));
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  EXPECT_EQ(lua.Run("return {pb.type('zuimport.Holder')}"),
            Table("{'.zuimport.Holder', 'Holder', 'message'}"));
}

TEST_F(PbSchemaTest, VeryLongImportChainLoadsWithoutExhaustingTheStack) {
  gp::FileDescriptorSet set;
  const int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) {
    gp::FileDescriptorProto* f = set.add_file();
    f->set_name("c" + std::to_string(i) + ".proto");
    f->set_package("chain");
    f->set_syntax("proto3");
    if (i + 1 < kFiles) f->add_dependency("c" + std::to_string(i + 1) + ".proto");
    f->add_message_type()->set_name("M" + std::to_string(i));
  }
  lua.SetBytes("set", set.SerializeAsString());
  EXPECT_EQ(lua.Run("return pb.load(set)"), "true");
  // The end of the chain serves; files whose import chain is too deep to build wait.
  EXPECT_EQ(lua.Run("return (pb.type('chain.M4999'))"), "\".chain.M4999\"");
  EXPECT_EQ(lua.Run("return (pb.type('chain.M0'))"), "nil");
}

TEST_F(PbSchemaTest, FailedLoadReportsPositionAndChangesNothing) {
  ASSERT_TRUE(lua.LoadSet("reload_v1.pb"));
  // A second file whose field names a type nobody declares.
  gp::FileDescriptorSet set = ReadSet("reload_v2.pb");
  gp::FileDescriptorProto* bad = set.add_file();
  bad->set_name("bad.proto");
  bad->set_syntax("proto3");
  gp::DescriptorProto* msg = bad->add_message_type();
  msg->set_name("Bad");
  gp::FieldDescriptorProto* field = msg->add_field();
  field->set_name("x");
  field->set_number(1);
  field->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
  field->set_type(gp::FieldDescriptorProto::TYPE_MESSAGE);
  field->set_type_name(".nowhere.Missing");
  std::string bytes = set.SerializeAsString();
  size_t first_size = set.file(0).ByteSizeLong();
  size_t length_bytes = 1;
  for (size_t n = first_size; n >= 128; n >>= 7) ++length_bytes;
  size_t second =
      1 + 1 + length_bytes + first_size;  // 1-based: after the first entry's tag, length and bytes
  lua.SetBytes("set", bytes);
  EXPECT_EQ(lua.Run("local ok, pos = pb.load(set) return {ok, pos}"),
            Table("{false, " + std::to_string(second) + "}"));
  EXPECT_NE(lua.Run("return select(3, pb.load(set))").find("nowhere.Missing"), std::string::npos);
  // The first file of the failed set did not replace v1.
  EXPECT_EQ(lua.Run("return {pb.type('zureload.Mode')}"), Table("{}"));

  const struct {
    std::string data;
    int pos;
  } malformed[] = {
      {"\x0a\x05"
       "ab",
       1},                                  // length past the end
      {"\x0a\x00\x0b", 1},                  // an empty file entry has no name
      {std::string("\x12\x00\xff", 3), 3},  // a bad tag after a skipped field
  };
  for (const auto& m : malformed) {
    lua.SetBytes("set", m.data);
    EXPECT_EQ(lua.Run("local ok, pos = pb.load(set) return {ok, pos}"),
              Table("{false, " + std::to_string(m.pos) + "}"));
  }
  EXPECT_EQ(lua.Run("return pb.decode('zureload.Config', pb.encode('zureload.Config', {title = 't'}))"),
            Table("{version = 0, title = 't'}"));
}

TEST_F(PbSchemaTest, ClearForgetsTypes) {
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  lua.Run("pb.clear('zutest.Inner')");
  EXPECT_EQ(lua.Run("return {pb.type('.zutest.Inner')}"), Table("{}"));
  EXPECT_NE(lua.Run("return pb.encode('zutest.Inner', {})").find("does not exist"), std::string::npos);
  // Types using it still work.
  EXPECT_EQ(lua.Run("pb.option 'no_default_values' return pb.decode('zutest.AllTypes', "
                    "pb.encode('zutest.AllTypes', {f_inner = {id = 1}}))"),
            Table("{f_inner = {id = 1}}"));
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  EXPECT_EQ(lua.Run("return {pb.type('zutest.Inner')}"), Table("{'.zutest.Inner', 'Inner', 'message'}"));
  lua.Run("pb.clear()");
  EXPECT_EQ(lua.Run("local n = 0 for _ in pb.types() do n = n + 1 end return n"), "0");
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  EXPECT_EQ(lua.Run("return {pb.type('zutest.Color')}"), Table("{'.zutest.Color', 'Color', 'enum'}"));
}

TEST_F(PbSchemaTest, TypeQueriesDescribeTheSchema) {
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  ASSERT_TRUE(lua.LoadSet("test_legacy.pb"));
  EXPECT_EQ(
      lua.Run(R"lua(
    local names = {}
    for name, base, kind in pb.types() do names[#names + 1] = name .. ":" .. base .. ":" .. kind end
    table.sort(names)
    return names)lua"),
      Table(
          "{'.zulegacy.Legacy:Legacy:message', '.zulegacy.Level:Level:enum', '.zulegacy.Part:Part:message',"
          " '.zutest.AllTypes.MBoolStrEntry:MBoolStrEntry:map', "
          "'.zutest.AllTypes.MIntInnerEntry:MIntInnerEntry:map',"
          " '.zutest.AllTypes.MStrIntEntry:MStrIntEntry:map', '.zutest.AllTypes:AllTypes:message',"
          " '.zutest.Color:Color:enum', '.zutest.Inner:Inner:message',"
          " '.zutest.PlayerState.CountersEntry:CountersEntry:map', '.zutest.PlayerState:PlayerState:message',"
          " '.zutest.Tree:Tree:message'}"));
  EXPECT_EQ(
      lua.Run(R"lua(
    local rows = {}
    for name, number, type, default, label, oneof, index in pb.fields("zulegacy.Legacy") do
      rows[#rows + 1] = {name, number, type, default or false, label, oneof or false}
    end
    return rows)lua"),
      Table("{{'id', 1, 'int32', false, 'required', false}, {'name', 2, 'string', 'anon', 'optional', false},"
            " {'level', 3, '.zulegacy.Level', 'HIGH', 'optional', false}, {'big', 4, 'int64', '-5', "
            "'optional', false},"
            " {'packed_vals', 5, 'int32', false, 'packed', false}, {'plain_vals', 6, 'int32', false, "
            "'repeated', false},"
            " {'flag', 7, 'bool', false, 'optional', false}, {'part', 8, '.zulegacy.Part', false, "
            "'optional', false}}"));
  EXPECT_EQ(lua.Run("return {pb.field('zutest.AllTypes', 'c_text')}"),
            Table("{'c_text', 41, 'string', nil, 'optional', 'choice', 1}"));
  EXPECT_EQ(lua.Run("return {pb.field('zutest.AllTypes', 'nope')}"), Table("{}"));
  EXPECT_EQ(lua.Run("return {pb.enum('zutest.Color', 'BLUE'), pb.enum('.zutest.Color', 1), "
                    "pb.enum('zutest.Color', 7)}"),
            Table("{2, 'GREEN'}"));
  EXPECT_EQ(lua.Run("local r = {} for n, v in pb.fields('zutest.Color') do r[n] = v end return r"),
            Table("{RED = 0, GREEN = 1, BLUE = 2}"));
  EXPECT_EQ(
      lua.Run(
          "return {pb.typefmt('sint64'), pb.typefmt('fixed32'), pb.typefmt('message'), pb.typefmt('nope')}"),
      Table("{'J', 'x', 's'}"));
  EXPECT_EQ(lua.Run("return pb.defaults('zulegacy.Legacy')"),
            Table("{id = 0, name = 'anon', level = 'HIGH', big = -5, flag = false}"));
}

TEST_F(PbSchemaTest, StatesKeepSchemasApart) {
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  EXPECT_EQ(lua.Run(R"lua(
    local first = pb.state(nil)
    local empty = pb.type("zutest.Inner") == nil
    pb.option "enum_as_value"
    local second = pb.state(first)
    local back = pb.type("zutest.Inner") ~= nil
    local name = pb.decode("zutest.AllTypes", pb.encode("zutest.AllTypes", {f_enum = 1})).f_enum
    return { empty = empty, back = back, name = name, current = pb.state() == first, second = second ~= first })lua"),
            Table("{empty = true, back = true, name = 'GREEN', current = true, second = true}"));
  EXPECT_NE(lua.Run("pb.state(5)").find("pb.State or nil expected"), std::string::npos);
}

TEST_F(PbSchemaTest, LoadFileReadsFromDisk) {
  lua.SetBytes("path", SetPath("test_legacy.pb"));
  EXPECT_EQ(lua.Run("return pb.loadfile(path)"), "true");
  EXPECT_EQ(lua.Run("return {pb.type('zulegacy.Part')}"), Table("{'.zulegacy.Part', 'Part', 'message'}"));
  lua.SetBytes("path", (std::filesystem::temp_directory_path() / "pb-no-such-file.pb").string());
  EXPECT_NE(lua.Run("return pb.loadfile(path)").find("cannot open"), std::string::npos);
}

}  // namespace
