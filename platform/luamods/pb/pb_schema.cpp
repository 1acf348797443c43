#include "pb_schema.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "pb_wire.h"

namespace pbschema {

namespace gp = google::protobuf;

namespace {

// Keeps the first error of a build and the file it belongs to.
class FirstError : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element_name, const gp::Message*,
                ErrorLocation, const std::string& message) override {
    if (!file.empty()) return;
    file = filename;
    text = filename + ": " + (element_name.empty() ? "" : element_name + ": ") + message;
  }
  std::string file;
  std::string text;
};

std::string_view StripDot(std::string_view name) {
  if (!name.empty() && name[0] == '.') name.remove_prefix(1);
  return name;
}

void CollectTypes(const gp::Descriptor* d, std::vector<std::string>* out) {
  out->push_back(d->full_name());
  for (int i = 0; i < d->nested_type_count(); ++i) CollectTypes(d->nested_type(i), out);
  for (int i = 0; i < d->enum_type_count(); ++i) out->push_back(d->enum_type(i)->full_name());
}

}  // namespace

struct Schema::Built {
  gp::SimpleDescriptorDatabase db;
  gp::DescriptorPoolDatabase generated{*gp::DescriptorPool::generated_pool()};
  gp::MergedDescriptorDatabase merged{&db, &generated};
  FirstError errors;
  gp::DescriptorPool pool{&merged, &errors};
  std::set<std::string> served;  // files whose types are visible
  pbplan::Plan plan;             // refers to nothing in the pool once compiled
};

Schema::Schema() : built_(std::make_shared<Built>()) {}
Schema::~Schema() = default;

// Builds a pool over `files`. Files are built in the given order; one whose imports (transitively) are
// neither in `files` nor among the program's built-in files waits, unbuilt. On an error, *failed_index is
// the index in `files` of the first file reported.
bool Schema::Build(const std::vector<gp::FileDescriptorProto>& files, std::unique_ptr<Built>* out,
                   size_t* failed_index, std::string* error) const {
  auto built = std::make_unique<Built>();
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < files.size(); ++i) index[files[i].name()] = i;

  // 0 = unknown, 1 = visiting, 2 = complete, 3 = waiting for an import.
  std::vector<int> state(files.size(), 0);
  // Import chains deeper than kMaxImportDepth wait: the pool builds imports recursively, and a crafted set
  // must not exhaust the stack.
  constexpr int kMaxImportDepth = 200;
  std::function<bool(size_t, int)> complete = [&](size_t i, int depth) -> bool {
    if (depth > kMaxImportDepth) return false;
    if (state[i] == 1) return true;  // an import cycle is reported by the pool itself
    if (state[i] != 0) return state[i] == 2;
    state[i] = 1;
    bool ok = true;
    for (const std::string& dep : files[i].dependency()) {
      auto it = index.find(dep);
      if (it != index.end()) {
        ok = complete(it->second, depth + 1) && ok;
      } else if (gp::DescriptorPool::generated_pool()->FindFileByName(dep) == nullptr) {
        ok = false;
      }
    }
    state[i] = ok ? 2 : 3;
    return ok;
  };
  for (size_t i = 0; i < files.size(); ++i) {
    if (complete(i, 0)) built->db.Add(files[i]);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (state[i] != 2) continue;
    if (built->pool.FindFileByName(files[i].name()) == nullptr) {
      auto it = index.find(built->errors.file);
      *failed_index = it != index.end() ? it->second : i;
      *error = built->errors.text.empty() ? files[i].name() + ": does not build" : built->errors.text;
      return false;
    }
    built->served.insert(files[i].name());
  }
  *out = std::move(built);
  return true;
}

size_t Schema::Load(std::string_view data, std::string* error) {
  // Walk the set's top level by hand so a failure has a position.
  struct Entry {
    size_t pos;
    gp::FileDescriptorProto file;
  };
  std::vector<Entry> entries;
  const auto* base = reinterpret_cast<const uint8_t*>(data.data());
  const uint8_t* p = base;
  const uint8_t* end = base + data.size();
  while (p < end) {
    size_t at = p - base;
    uint64_t tag = 0;
    if (!pbwire::ReadVarint(p, end, &tag) || (tag >> 3) == 0) {
      *error = "malformed descriptor set at byte " + std::to_string(at + 1);
      return at + 1;
    }
    uint64_t len = 0;
    switch (tag & 7) {
      case 0:
        if (!pbwire::ReadVarint(p, end, &len)) {
          *error = "truncated descriptor set at byte " + std::to_string(at + 1);
          return at + 1;
        }
        continue;
      case 1:
        len = 8;
        break;
      case 5:
        len = 4;
        break;
      case 2:
        if (!pbwire::ReadVarint(p, end, &len)) {
          *error = "truncated descriptor set at byte " + std::to_string(at + 1);
          return at + 1;
        }
        break;
      default:
        *error = "malformed descriptor set at byte " + std::to_string(at + 1);
        return at + 1;
    }
    if (len > static_cast<uint64_t>(end - p)) {
      *error = "truncated descriptor set at byte " + std::to_string(at + 1);
      return at + 1;
    }
    if ((tag >> 3) == 1 && (tag & 7) == 2) {
      Entry e{at + 1, {}};
      if (!e.file.ParseFromArray(p, static_cast<int>(len)) || e.file.name().empty()) {
        *error = "malformed file descriptor at byte " + std::to_string(at + 1);
        return at + 1;
      }
      entries.push_back(std::move(e));
    }
    p += len;
  }

  // New files first (a newer definition wins a clash with a kept file), then the kept ones in load order.
  // Within one set, the last copy of a file name wins.
  std::vector<gp::FileDescriptorProto> merged;
  std::vector<size_t> new_pos;
  std::map<std::string, size_t> new_index;
  for (auto& e : entries) {
    auto [it, fresh] = new_index.emplace(e.file.name(), merged.size());
    if (fresh) {
      merged.push_back(std::move(e.file));
      new_pos.push_back(e.pos);
    } else {
      merged[it->second] = std::move(e.file);
      new_pos[it->second] = e.pos;
    }
  }
  size_t new_count = merged.size();
  for (const auto& f : files_) {
    if (!new_index.count(f.name())) merged.push_back(f);
  }

  // A kept file that no longer builds against the new files is left out of the pool but kept, so it
  // serves again once a fitting version of what it imports is loaded; a new file that does not build
  // fails the load.
  std::vector<gp::FileDescriptorProto> attempt = merged;
  std::unique_ptr<Built> built;
  for (;;) {
    size_t failed = 0;
    std::string why;
    if (Build(attempt, &built, &failed, &why)) break;
    if (failed < new_count) {
      *error = why;
      return new_pos[failed];
    }
    attempt.erase(attempt.begin() + static_cast<long>(failed));
  }

  // Keep load order: kept files stay where they were (replaced in place), files new to this state go last.
  std::vector<gp::FileDescriptorProto> next;
  std::set<std::string> had;
  for (const auto& f : files_) {
    had.insert(f.name());
    auto it = new_index.find(f.name());
    next.push_back(it != new_index.end() ? merged[it->second] : f);
  }
  for (size_t i = 0; i < new_count; ++i) {
    if (!had.count(merged[i].name())) next.push_back(merged[i]);
  }
  files_ = std::move(next);
  built_ = std::move(built);
  built_->plan.Compile(Files());
  ++generation_;

  for (size_t i = 0; i < new_count; ++i) {
    const gp::FileDescriptor* f = built_->pool.FindFileByName(merged[i].name());
    if (f == nullptr || !built_->served.count(f->name())) continue;
    std::vector<std::string> names;
    for (int k = 0; k < f->message_type_count(); ++k) CollectTypes(f->message_type(k), &names);
    for (int k = 0; k < f->enum_type_count(); ++k) names.push_back(f->enum_type(k)->full_name());
    for (const auto& n : names) hidden_.erase(n);
  }
  return 0;
}

void Schema::Clear() {
  files_.clear();
  hidden_.clear();
  built_ = std::make_shared<Built>();
  ++generation_;
}

void Schema::ClearType(std::string_view name) {
  hidden_.insert(std::string(StripDot(name)));
  ++generation_;
}

bool Schema::Visible(const gp::FileDescriptor* file, const std::string& full_name) const {
  return built_->served.count(file->name()) && !hidden_.count(full_name);
}

const gp::Descriptor* Schema::FindMessage(std::string_view name) const {
  const gp::Descriptor* d = built_->pool.FindMessageTypeByName(std::string(StripDot(name)));
  return d != nullptr && Visible(d->file(), d->full_name()) ? d : nullptr;
}

const gp::EnumDescriptor* Schema::FindEnum(std::string_view name) const {
  const gp::EnumDescriptor* e = built_->pool.FindEnumTypeByName(std::string(StripDot(name)));
  return e != nullptr && Visible(e->file(), e->full_name()) ? e : nullptr;
}

const pbplan::Plan& Schema::plan() const {
  return built_->plan;
}

int Schema::PlanIndex(const gp::Descriptor* d) const {
  return built_->plan.MessageIndex(d);
}

std::vector<const gp::FileDescriptor*> Schema::Files() const {
  std::vector<const gp::FileDescriptor*> out;
  for (const auto& f : files_) {
    if (!built_->served.count(f.name())) continue;
    if (const gp::FileDescriptor* fd = built_->pool.FindFileByName(f.name())) out.push_back(fd);
  }
  return out;
}

}  // namespace pbschema
