// The Android form of the Java-call facility: static calls through JNI on the calling thread
// (attached to the Java VM when it is not yet). Install it once the VM is known:
//   qb::JavaCall::setBackend(qb::makeJniJavaCallBackend(vm));
#pragma once

#include <jni.h>

#include <memory>

#include "qb/java_call.h"

namespace qb {

std::unique_ptr<JavaCallBackend> makeJniJavaCallBackend(JavaVM* vm);

}  // namespace qb
