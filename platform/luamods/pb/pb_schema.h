// The loaded schemas of one pb state: the file descriptors loaded so far (in load order) and the
// libprotobuf descriptor pool and dynamic-message factory built from them.
//
//   pbschema::Schema s;
//   size_t bad = s.Load(descriptor_set_bytes, &why);   // 0 = loaded, else 1-based position of the failure
//   const google::protobuf::Descriptor* d = s.FindMessage(".pkg.Msg");
//
// A libprotobuf pool only grows, so every load that changes the set (a file loaded again, a file cleared)
// builds a fresh pool from the kept files: the new schema serves at once. Descriptors handed out earlier
// are invalid after a Load or Clear.
//
// Scripts expect a `string` field to carry any bytes (as `bytes` does; the two are the same on the wire),
// while libprotobuf refuses invalid UTF-8 in proto3 strings. The pool is therefore built from copies of the
// files in which every string field is declared `bytes`, except map keys, which cannot be bytes and stay
// checked. Reports of a field's declared type and default go through DeclaredString.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

  // Whether `f` (a field of this pool) is declared `string` in its file, though the pool holds it as
  // `bytes` so that it carries any bytes.
  bool DeclaredString(const google::protobuf::FieldDescriptor* f) const;

  // Whether messages of `d` can lack a required field (a proto2 required field in it or in a message type
  // it holds), so that checking them is worth its cost.
  bool NeedsInitCheck(const google::protobuf::Descriptor* d);

  // A fresh empty message of a type found here, allocated on `arena` (which owns it).
  google::protobuf::Message* NewMessage(const google::protobuf::Descriptor* d,
                                        google::protobuf::Arena* arena);

  // The built files, in load order (files still waiting for an import are left out).
  std::vector<const google::protobuf::FileDescriptor*> Files() const;

  // Changes each time the pool is rebuilt; callers cache per-type data against it.
  unsigned Generation() const { return generation_; }

  // Keeps the current pool, its descriptors and its message prototypes alive while held, even if a
  // Load or Clear (say from a Lua hook or metamethod) replaces them meanwhile.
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
