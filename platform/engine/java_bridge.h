// The Android Java-bridge stand-in: Java classes are names whose static
// methods, static fields and instance methods are C++ handlers that the
// host-app stand-in (java_host_app.h) or a test registers.
//
//   engine::JavaClass version("android.os.Build$VERSION");        // opens a class handle
//   int sdk = version.GetStatic<std::int32_t>("SDK_INT");
//   engine::JavaClass facade("com.zuvanti.framework.ZuNativeFacade");
//   bool on = facade.CallStatic<bool>("isNotificationsEnabled");
//   auto activity =
//   engine::JavaClass(engine::kAndroidPlayerClass).GetStatic<engine::JavaObject>("currentActivity");
//   std::int32_t r = activity.Call<std::int32_t>("launchBillingFlow", std::string("sku"));
//
// An unknown class raises java.lang.ClassNotFoundException, an unknown method
// java.lang.NoSuchMethodError, an unknown field java.lang.NoSuchFieldError, and
// a handler answering another kind than the caller asked for
// java.lang.NoSuchMethodError with the signature (JNI looks methods up by
// signature). Errors a handler throws reach the caller unchanged.
//
// Threads are attached to and detached from the VM raw, as JNI does: attaching
// an attached thread does nothing more, detaching is immediate. Every call is
// recorded per thread, so tests can check what a caller's own nesting count
// does. Any thread may use the bridge; handlers run outside its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/java_value.h"

namespace engine {

// The engine's Android player class; its static field "currentActivity" is the
// host activity.
inline constexpr const char* kAndroidPlayerClass = "com.zuvanti.engine.GamePlayer";

struct JavaCall {
  std::string className;
  std::string member;
  bool isStatic = true;
  JavaObject self;  // the receiver of an instance call; null for static members
  std::vector<JavaValue> args;
  JavaType returnType = JavaType::Void;
  std::string descriptor;  // "(Ljava/lang/String;)I"; the field's type for a field read
};

// Returns the result (JavaValue() for void methods).
using JavaMethodHandler = std::function<JavaValue(const JavaCall&)>;
using JavaFieldGetter = std::function<JavaValue()>;

struct JavaThreadRecord {
  int attachCalls = 0;  // AttachCurrentThread calls
  int detachCalls = 0;  // DetachCurrentThread calls
  int attachments = 0;  // attaches that found the thread detached
  bool attached = false;
};

class JavaVm {
 public:
  // The process's VM, made on first use with the host-app stand-in installed.
  static JavaVm& Instance();
  // Back to that first state: a fresh host app, no records, no open handles.
  static void ResetForTests();

  JavaVm() = default;
  JavaVm(const JavaVm&) = delete;
  JavaVm& operator=(const JavaVm&) = delete;

  // ---- Host side. Registering a member also defines its class.
  void DefineClass(std::string className);
  void RegisterStaticMethod(std::string className, std::string method, JavaMethodHandler handler);
  void RegisterStaticField(std::string className, std::string field, JavaFieldGetter getter);
  void SetStaticField(std::string className, std::string field, JavaValue value);
  void RegisterInstanceMethod(std::string className, std::string method, JavaMethodHandler handler);
  bool HasClass(std::string_view className) const;
  // Forgets every class and record.
  void Clear();

  // ---- Caller side (JavaClass and JavaObject use these).
  JavaValue CallStatic(const std::string& className, std::string_view method, std::vector<JavaValue> args,
                       JavaType returnType);
  JavaValue GetStaticField(const std::string& className, std::string_view field, JavaType type);
  JavaValue CallInstance(const JavaObject& self, std::string_view method, std::vector<JavaValue> args,
                         JavaType returnType);

  // Every call and field read so far, in order.
  std::vector<JavaCall> calls() const;
  void ClearCalls();

  // ---- Threads
  void AttachCurrentThread();
  void DetachCurrentThread();
  bool IsCurrentThreadAttached() const;
  JavaThreadRecord ThreadRecord(std::thread::id thread = std::this_thread::get_id()) const;

  // ---- Class handles
  int openClassHandles() const;
  int classHandlesOpened() const;  // in total

 private:
  friend class JavaClass;
  void OpenClassHandle(const std::string& className);
  void ReleaseClassHandle();

  struct ClassDef {
    std::map<std::string, JavaMethodHandler, std::less<>> staticMethods;
    std::map<std::string, JavaFieldGetter, std::less<>> staticFields;
    std::map<std::string, JavaMethodHandler, std::less<>> instanceMethods;
  };

  mutable std::mutex vmMutex_;
  std::map<std::string, ClassDef, std::less<>> classes_;  // guarded by vmMutex_
  std::vector<JavaCall> calls_;                           // guarded by vmMutex_
  std::map<std::thread::id, JavaThreadRecord> threads_;   // guarded by vmMutex_
  int openHandles_ = 0;                                   // guarded by vmMutex_
  int handlesOpened_ = 0;                                 // guarded by vmMutex_
};

// A handle on a Java class of the process's VM, released when it goes away
// (or by Dispose).
class JavaClass {
 public:
  explicit JavaClass(std::string className);
  ~JavaClass();
  JavaClass(JavaClass&& other) noexcept;
  JavaClass& operator=(JavaClass&& other) noexcept;
  JavaClass(const JavaClass&) = delete;
  JavaClass& operator=(const JavaClass&) = delete;

  void Dispose();
  bool isOpen() const { return open_; }
  const std::string& name() const { return name_; }

  template <class R = void, class... Args>
  R CallStatic(std::string_view method, Args&&... args) const {
    CheckOpen();
    return detail::FromJava<R>(JavaVm::Instance().CallStatic(
        name_, method, std::vector<JavaValue>{JavaValue(std::forward<Args>(args))...},
        detail::JavaResultType<R>()));
  }

  template <class R>
  R GetStatic(std::string_view field) const {
    CheckOpen();
    return detail::FromJava<R>(JavaVm::Instance().GetStaticField(name_, field, detail::JavaResultType<R>()));
  }

 private:
  void CheckOpen() const;
  std::string name_;
  bool open_ = false;
};

template <class R, class... Args>
R JavaObject::Call(std::string_view method, Args&&... args) const {
  return detail::FromJava<R>(JavaVm::Instance().CallInstance(
      *this, method, std::vector<JavaValue>{JavaValue(std::forward<Args>(args))...},
      detail::JavaResultType<R>()));
}

}  // namespace engine
