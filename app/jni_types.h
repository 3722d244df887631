// The JNI types and export macros the game's exported callbacks need: the platform's <jni.h> where
// it is on the include path, else minimal declarations of the two types they take (the callbacks
// ignore both arguments).
#pragma once

#if __has_include(<jni.h>)
#include <jni.h>
#else
struct _JNIEnv;
using JNIEnv = _JNIEnv;
class _jobject;
using jobject = _jobject*;
#endif

#ifndef JNIEXPORT
#define JNIEXPORT __attribute__((visibility("default")))
#endif
#ifndef JNICALL
#define JNICALL
#endif
