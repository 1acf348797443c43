// The loaded schemas of one pb state: the file descriptors loaded so far (in load order), the
// libprotobuf descriptor pool built from them (for type queries) and the codec plans compiled from it.
//
//   pbschema::Schema s;
//   size_t bad = s.Load(descriptor_set_bytes, &why);   // 0 = loaded, else 1-based position of the failure
//   const google::protobuf::Descriptor* d = s.FindMessage(".pkg.Msg");
//   const pbplan::Message& m = s.plan().messages[s.PlanIndex(d)];
//
// A libprotobuf pool only grows, so every load that changes the set (a file loaded again, a file cleared)
// builds a fresh pool from the kept files: the new schema serves at once. Descriptors and plans handed out
// earlier are invalid after a Load or Clear unless pinned (Pin).
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pb_plan.h"

namespace pbschema {

class Schema {
 public:
  Schema();
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  // Loads a serialized FileDescriptorSet. Files may come before the files they import; a file whose
  // imports are not loaded yet is kept and serves once they arrive. A file loaded again replaces the
  // earlier one. Returns 0 on success, else the 1-based byte position where the set failed (a malformed
  // entry, or the entry of a file that does not build); on failure nothing changes.
  size_t Load(std::string_view data, std::string* error);

  // Forgets every file.
  void Clear();
  // Hides one message or enum type (full name, leading '.' optional) until a file declaring it is loaded.
  void ClearType(std::string_view name);

  // Types of the loaded files; nullptr when unknown or hidden. Names with or without the leading '.'.
  const google::protobuf::Descriptor* FindMessage(std::string_view name) const;
  const google::protobuf::EnumDescriptor* FindEnum(std::string_view name) const;

  // The codec plans of the current pool, and the plan index of a type found here (-1 if none).
  const pbplan::Plan& plan() const;
  int PlanIndex(const google::protobuf::Descriptor* d) const;

  // The built files, in load order (files still waiting for an import are left out).
  std::vector<const google::protobuf::FileDescriptor*> Files() const;

  // Changes each time the pool is rebuilt; callers cache per-type data against it.
  unsigned Generation() const { return generation_; }

  // Keeps the current pool, its descriptors and its plans alive while held, even if a Load or Clear
  // (say from a Lua hook or metamethod) replaces them meanwhile.
  std::shared_ptr<const void> Pin() const { return built_; }

 private:
  struct Built;
  bool Build(const std::vector<google::protobuf::FileDescriptorProto>& files, std::unique_ptr<Built>* out,
             size_t* failed_index, std::string* error) const;
  bool Visible(const google::protobuf::FileDescriptor* file, const std::string& full_name) const;

  std::vector<google::protobuf::FileDescriptorProto> files_;
  std::set<std::string> hidden_;
  std::shared_ptr<Built> built_;
  unsigned generation_ = 0;
};

}  // namespace pbschema
