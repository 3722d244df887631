// The Android form of the Java-call facility: static calls through JNI on the calling thread
// (attached to the Java VM when it is not yet, and detached again when that thread ends). Install
// it once the VM is known (the library's JNI_OnLoad does, through jni_host.h):
//   qb::JavaCall::setBackend(qb::makeJniJavaCallBackend(vm));
// A missing class or method, or a method that throws, leaves no exception pending: it is cleared
// and logged once.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "qb/java_call.h"

namespace qb {

std::unique_ptr<JavaCallBackend> makeJniJavaCallBackend(JavaVM* vm);

// A Java string's text as UTF-8 (characters outside the basic plane as four bytes, not as the
// modified UTF-8 of GetStringUTFChars); a null string is "".
std::string javaStringToUtf8(JNIEnv* env, jstring s);

}  // namespace qb
