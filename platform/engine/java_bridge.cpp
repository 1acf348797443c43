#include "engine/java_bridge.h"

#include "engine/java_host_app.h"

namespace engine {

namespace {

std::mutex g_vmMutex;
JavaVm* g_vm = nullptr;  // guarded by g_vmMutex; made once, lives for the process

}  // namespace

JavaVm& JavaVm::Instance() {
  std::lock_guard lock(g_vmMutex);
  if (!g_vm) {
    g_vm = new JavaVm();  // never destroyed: handlers may run until the process ends
    AndroidHostApp::Install(*g_vm);
  }
  return *g_vm;
}

void JavaVm::ResetForTests() {
  JavaVm& vm = Instance();
  vm.Clear();
  AndroidHostApp::Install(vm);
}

void JavaVm::DefineClass(std::string className) {
  std::lock_guard lock(vmMutex_);
  classes_.try_emplace(std::move(className));
}

void JavaVm::RegisterStaticMethod(std::string className, std::string method, JavaMethodHandler handler) {
  std::lock_guard lock(vmMutex_);
  classes_[std::move(className)].staticMethods[std::move(method)] = std::move(handler);
}

void JavaVm::RegisterStaticField(std::string className, std::string field, JavaFieldGetter getter) {
  std::lock_guard lock(vmMutex_);
  classes_[std::move(className)].staticFields[std::move(field)] = std::move(getter);
}

void JavaVm::SetStaticField(std::string className, std::string field, JavaValue value) {
  RegisterStaticField(std::move(className), std::move(field), [value] { return value; });
}

void JavaVm::RegisterInstanceMethod(std::string className, std::string method, JavaMethodHandler handler) {
  std::lock_guard lock(vmMutex_);
  classes_[std::move(className)].instanceMethods[std::move(method)] = std::move(handler);
}

bool JavaVm::HasClass(std::string_view className) const {
  std::lock_guard lock(vmMutex_);
  return classes_.find(className) != classes_.end();
}

void JavaVm::Clear() {
  std::lock_guard lock(vmMutex_);
  classes_.clear();
  calls_.clear();
  threads_.clear();
  openHandles_ = 0;
  handlesOpened_ = 0;
}

namespace {

void CheckResult(const JavaCall& call, const JavaValue& result) {
  if (call.returnType == JavaType::Void) return;
  if (result.type() != call.returnType)
    throw JavaException("java.lang.NoSuchMethodError",
                        "no method " + call.member + call.descriptor + " in class " + call.className +
                            " (the class answers " + std::string(ToString(result.type())) + ")");
}

// A method call as handlers and the call record see it.
JavaCall MethodCall(std::string className, std::string_view method, bool isStatic,
                    std::vector<JavaValue> args, JavaType returnType) {
  JavaCall call;
  call.className = std::move(className);
  call.member = std::string(method);
  call.isStatic = isStatic;
  call.args = std::move(args);
  call.returnType = returnType;
  call.descriptor = JavaMethodDescriptor(call.args, returnType);
  return call;
}

// Runs the handler outside the VM's lock (handlers may call back into it).
JavaValue RunHandler(const JavaMethodHandler& handler, const JavaCall& call) {
  JavaValue result = handler(call);
  CheckResult(call, result);
  return call.returnType == JavaType::Void ? JavaValue() : result;
}

}  // namespace

JavaValue JavaVm::CallStatic(const std::string& className, std::string_view method,
                             std::vector<JavaValue> args, JavaType returnType) {
  const JavaCall call = MethodCall(className, method, true, std::move(args), returnType);
  JavaMethodHandler handler;
  {
    std::lock_guard lock(vmMutex_);
    calls_.push_back(call);
    auto cls = classes_.find(className);
    if (cls == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", className);
    auto m = cls->second.staticMethods.find(method);
    if (m == cls->second.staticMethods.end())
      throw JavaException("java.lang.NoSuchMethodError",
                          "no static method " + call.member + call.descriptor + " in class " + className);
    handler = m->second;
  }
  return RunHandler(handler, call);
}

JavaValue JavaVm::GetStaticField(const std::string& className, std::string_view field, JavaType type) {
  JavaCall call;
  call.className = className;
  call.member = std::string(field);
  call.isStatic = true;
  call.returnType = type;
  call.descriptor = JavaMethodDescriptor({}, type).substr(2);  // "()I" -> "I"
  JavaFieldGetter getter;
  {
    std::lock_guard lock(vmMutex_);
    calls_.push_back(call);
    auto cls = classes_.find(className);
    if (cls == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", className);
    auto f = cls->second.staticFields.find(field);
    if (f == cls->second.staticFields.end())
      throw JavaException("java.lang.NoSuchFieldError",
                          "no static field " + call.member + " in class " + className);
    getter = f->second;
  }
  JavaValue value = getter();
  if (value.type() != type)
    throw JavaException("java.lang.NoSuchFieldError", "no static field " + call.member + " of type " +
                                                          call.descriptor + " in class " + className);
  return value;
}

JavaValue JavaVm::CallInstance(const JavaObject& self, std::string_view method, std::vector<JavaValue> args,
                               JavaType returnType) {
  if (self.isNull())
    throw JavaException("java.lang.NullPointerException",
                        "call of " + std::string(method) + " on a null object");
  JavaCall call = MethodCall(self.className(), method, false, std::move(args), returnType);
  call.self = self;
  JavaMethodHandler handler;
  {
    std::lock_guard lock(vmMutex_);
    calls_.push_back(call);
    auto cls = classes_.find(call.className);
    if (cls != classes_.end()) {
      auto m = cls->second.instanceMethods.find(method);
      if (m != cls->second.instanceMethods.end()) handler = m->second;
    }
    if (!handler)
      throw JavaException("java.lang.NoSuchMethodError",
                          "no method " + call.member + call.descriptor + " in class " + call.className);
  }
  return RunHandler(handler, call);
}

std::vector<JavaCall> JavaVm::calls() const {
  std::lock_guard lock(vmMutex_);
  return calls_;
}

void JavaVm::ClearCalls() {
  std::lock_guard lock(vmMutex_);
  calls_.clear();
}

void JavaVm::AttachCurrentThread() {
  std::lock_guard lock(vmMutex_);
  auto& r = threads_[std::this_thread::get_id()];
  ++r.attachCalls;
  if (!r.attached) {
    r.attached = true;
    ++r.attachments;
  }
}

void JavaVm::DetachCurrentThread() {
  std::lock_guard lock(vmMutex_);
  auto& r = threads_[std::this_thread::get_id()];
  ++r.detachCalls;
  r.attached = false;
}

bool JavaVm::IsCurrentThreadAttached() const {
  return ThreadRecord().attached;
}

JavaThreadRecord JavaVm::ThreadRecord(std::thread::id thread) const {
  std::lock_guard lock(vmMutex_);
  auto it = threads_.find(thread);
  return it == threads_.end() ? JavaThreadRecord{} : it->second;
}

int JavaVm::openClassHandles() const {
  std::lock_guard lock(vmMutex_);
  return openHandles_;
}

int JavaVm::classHandlesOpened() const {
  std::lock_guard lock(vmMutex_);
  return handlesOpened_;
}

void JavaVm::OpenClassHandle(const std::string& className) {
  std::lock_guard lock(vmMutex_);
  if (classes_.find(className) == classes_.end())
    throw JavaException("java.lang.ClassNotFoundException", className);
  ++openHandles_;
  ++handlesOpened_;
}

void JavaVm::ReleaseClassHandle() {
  std::lock_guard lock(vmMutex_);
  if (openHandles_ > 0) --openHandles_;
}

JavaClass::JavaClass(std::string className) : name_(std::move(className)) {
  JavaVm::Instance().OpenClassHandle(name_);
  open_ = true;
}

JavaClass::~JavaClass() {
  Dispose();
}

JavaClass::JavaClass(JavaClass&& other) noexcept : name_(std::move(other.name_)), open_(other.open_) {
  other.open_ = false;
}

JavaClass& JavaClass::operator=(JavaClass&& other) noexcept {
  if (this != &other) {
    Dispose();
    name_ = std::move(other.name_);
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

void JavaClass::Dispose() {
  if (!open_) return;
  open_ = false;
  JavaVm::Instance().ReleaseClassHandle();
}

void JavaClass::CheckOpen() const {
  if (!open_) throw std::logic_error("Java class handle " + name_ + " was released");
}

}  // namespace engine
