#include "di/type_key.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace di {

std::string DemangledName(TypeKey key) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(key.name(), nullptr, nullptr, &status),
                                              std::free);
  if (status == 0 && name) return name.get();
  return key.name();
}

}  // namespace di
