/*
 * Turns Java call arguments into readable text and picks the Android bridge a caller reaches. The
 * type an argument holds selects its wording, and lists join those pieces. The bridge comes from
 * the current engine's module if it has one, otherwise from a process-wide pointer.
 */
#include "platform/host/android.h"

#include <utility>

#include "platform/core/engine.h"

namespace eng {

namespace {
AndroidBridge* g_bridge = nullptr;  // the runtime the process runs in

// An empty vector gives "{}", and 0 and 20 give "{0,20}".
template <class T>
std::string JoinNumbers(const std::vector<T>& values) {
  std::string out = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(values[i]);
  }
  return out + "}";
}

struct ArgText {
  std::string operator()(int64_t v) const { return "long " + std::to_string(v); }
  std::string operator()(int32_t v) const { return "int " + std::to_string(v); }
  std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
  std::string operator()(const std::vector<int64_t>& v) const { return "long[] " + JoinNumbers(v); }
  std::string operator()(const std::vector<int32_t>& v) const { return "int[] " + JoinNumbers(v); }
  std::string operator()(const JavaObjectPtr& v) const { return v ? v->Label() : "null"; }
};
}  // namespace

std::string DescribeJavaArg(const JavaArg& a) { return std::visit(ArgText{}, a); }

std::string DescribeJavaArgs(const JavaArgs& args) {
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += DescribeJavaArg(args[i]);
  }
  return out;
}

AndroidBridge* AndroidBridge::Current() {
  // A module's null bridge is returned as it is, without falling back to g_bridge.
  if (Engine::HasCurrent())
    if (const AndroidRuntime* runtime = Engine::Current().GetModule<AndroidRuntime>()) return runtime->bridge();
  return g_bridge;
}

void AndroidBridge::SetCurrent(AndroidBridge* bridge) {
  if (Engine::HasCurrent()) Engine::Current().Module<AndroidRuntime>().Use(bridge);
  else g_bridge = bridge;
}

AndroidRuntime::~AndroidRuntime() {
  _bridge = nullptr;  // the owned bridge, going, finds itself no longer in use
  _owned.reset();
}

AndroidBridge& AndroidRuntime::Own(std::unique_ptr<AndroidBridge> bridge) {
  // This destroys any bridge owned before, so references from an earlier Own end here. A later Use
  // changes only _bridge and leaves the owned one alive.
  _owned = std::move(bridge);
  _bridge = _owned.get();
  return *_bridge;
}

}  // namespace eng
