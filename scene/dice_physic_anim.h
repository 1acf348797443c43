// The recording of one die in one roll: DicePhysicAnim holds the frames the
// roll controller recorded (a pose per simulated step, a smoke and a collision
// frame per floor touch); the replay runs each frame once.
//
//   DicePhysicAnim anim(die, DiceAxisType::PositiveZ);            // face 1 wanted
//   anim.frames.push_back(std::make_unique<DicePhysicAnimFrameTransform>(position, rotation));
//   anim.frames.back()->SetIndex(0);
//   anim.frames[0]->Excute(controller, die);                       // applies the pose, once
#pragma once

#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/quaternion.h"
#include "engine/vector.h"
#include "scene/dice_controller.h"

namespace ZuFramework {

class DiceSceneController;

// A die's six local half-axes.
enum class DiceAxisType {
  PositiveX = 0,
  NegativeX = 1,
  PositiveY = 2,
  NegativeY = 3,
  PositiveZ = 4,
  NegativeZ = 5
};

class DicePhysicAnimFrame {
 public:
  virtual ~DicePhysicAnimFrame() = default;

  int index = 0;  // the simulation step the frame belongs to, from 0
  bool _isExcute = false;

  bool isExcuted() const { return _isExcute; }
  DicePhysicAnimFrame& SetIndex(int frameIndex) {
    index = frameIndex;
    return *this;
  }
  // Does nothing here; each kind does its work the first time only.
  virtual void Excute(DiceSceneController& sceneController, DiceController& diceController);

 protected:
  // Marks the frame run; false when it had run already.
  bool BeginExcute();
};

// The rigid body's world pose at the start of a step.
class DicePhysicAnimFrameTransform : public DicePhysicAnimFrame {
 public:
  DicePhysicAnimFrameTransform(engine::Vector3 framePosition, engine::Quaternion frameRotation)
      : position(framePosition), rotation(frameRotation) {}

  engine::Vector3 position;
  engine::Quaternion rotation;

  void Excute(DiceSceneController& sceneController, DiceController& diceController) override;
};

// Smoke where the die stands, named "<die>_Smoke[<index>]".
class DicePhysicAnimFrameSmoke : public DicePhysicAnimFrame {
 public:
  void Excute(DiceSceneController& sceneController, DiceController& diceController) override;
};

// The controller's collision callbacks with the die.
class DicePhysicAnimFrameCollision : public DicePhysicAnimFrame {
 public:
  void Excute(DiceSceneController& sceneController, DiceController& diceController) override;
};

class DicePhysicAnim {
 public:
  DicePhysicAnim(DiceController* controller, DiceAxisType wantToBe)
      : diceController(controller), wantToBeAxisType(wantToBe) {}

  engine::Handle<DiceController> diceController;
  std::vector<std::unique_ptr<DicePhysicAnimFrame>> frames;  // in recording order
  DiceAxisType lastAxisType = DiceAxisType::PositiveY;       // on top when the simulation ended
  DiceAxisType wantToBeAxisType = DiceAxisType::PositiveY;   // the axis whose face must show
};

}  // namespace ZuFramework
