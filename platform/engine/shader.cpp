#include "engine/shader.h"

#include <map>
#include <stdexcept>

#include "engine/texture.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Registry() {
  static auto* shaders = new std::map<std::string, std::shared_ptr<Shader>, std::less<>>;  // used at exit
  return *shaders;
}

}  // namespace

Color ShaderPassContext::Sample(float u, float v) const {
  return source.Sample(u, v);
}

std::shared_ptr<Shader> Shader::Register(std::string name, std::vector<Pass> passes, Options options) {
  if (name.empty()) throw std::invalid_argument("Shader.Register: no name");
  auto shader = std::make_shared<Shader>(name, std::move(passes), std::move(options));
  Registry()[std::move(name)] = shader;
  return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  auto it = Registry().find(name);
  return it != Registry().end() ? it->second : nullptr;
}

void Shader::ResetForTests() {
  Registry().clear();
}

const Shader::Pass& Shader::pass(int index) const {
  if (index < 0 || index >= passCount())
    throw std::out_of_range("Shader '" + name_ + "': no pass " + std::to_string(index));
  return passes_[static_cast<std::size_t>(index)];
}

}  // namespace engine
