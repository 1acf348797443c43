// Callbacks around a component's stored form, for components whose fields
// hold a form that differs from their working state (a dictionary stored as
// two lists).
//
//   class Table : public engine::Component, public engine::ISerializationCallbackReceiver {
//     void OnBeforeSerialize() override { /* fill the stored lists */ }
//     void OnAfterDeserialize() override { /* rebuild the map from them */ }
//   };
//
// Instantiate of a live object calls OnBeforeSerialize on the original's
// component before copying it and OnAfterDeserialize on the copy; a template
// made from a live object (ObjectTemplate::FromObject) calls OnBeforeSerialize
// before its fields are written, and Instantiate of a template calls
// OnAfterDeserialize once the fields are read. Both run before Awake. An
// exception is written to the console and the copy goes on.
#pragma once

namespace engine {

class ISerializationCallbackReceiver {
 public:
  virtual ~ISerializationCallbackReceiver() = default;
  virtual void OnBeforeSerialize() = 0;
  virtual void OnAfterDeserialize() = 0;
};

}  // namespace engine
