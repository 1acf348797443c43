// Shaders of the rendering stand-in, found by name in a registry that
// content and tests fill. A shader names its colour properties and render
// queue, and its passes are functions that a blit through a material runs.
//
//   engine::Shader::Register("Custom/Tint", {[](const engine::ShaderPassContext& c) { ... }});
//   auto shader = engine::Shader::Find("Custom/Tint");     // null when nobody registered it
//   auto material = engine::Material::Create(shader);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;

// What a pass sees: the source to sample, the target's size, the material
// (its properties), and the target texel it writes.
struct ShaderPassContext {
  const Texture& source;
  const Material& material;
  int targetWidth;
  int targetHeight;
  // Samples the source at (u, v): bilinear, clamped addressing.
  Color Sample(float u, float v) const;
};

// A shader's colour properties (each starting white in its materials) and
// the render queue it draws in.
struct ShaderOptions {
  std::vector<std::string> colorProperties{"_Color"};
  int renderQueue = 2000;
};

class Shader {
 public:
  using Options = ShaderOptions;
  // A pass colours one target texel at its centre (u, v) in 0 .. 1.
  using Pass = std::function<Color(const ShaderPassContext& context, float u, float v)>;

  // Registers (or replaces) the shader of that name; returns it. An empty
  // name is std::invalid_argument.
  static std::shared_ptr<Shader> Register(std::string name, std::vector<Pass> passes = {},
                                          Options options = {});
  // The registered shader, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Forgets every shader (materials keep theirs).
  static void ResetForTests();

  const std::string& name() const { return name_; }
  int passCount() const { return static_cast<int>(passes_.size()); }
  // The pass, std::out_of_range for another index.
  const Pass& pass(int index) const;
  const Options& options() const { return options_; }

  Shader(std::string name, std::vector<Pass> passes, Options options)
      : name_(std::move(name)), passes_(std::move(passes)), options_(std::move(options)) {}

 private:
  std::string name_;
  std::vector<Pass> passes_;
  Options options_;
};

}  // namespace engine
