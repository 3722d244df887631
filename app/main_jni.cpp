// The library's entry when a Java host loads it: the VM is kept and the game's Java calls go
// through JNI from then on; the host's GameHost.start then creates the application delegate
// through the game's native start-up entry, and its stop lets go of what the game keeps for the
// process, so that a second start begins as a new process would. Built where a JDK's jni.h is found.
#ifdef QB_HAS_JNI
#include "app/AppDelegate.h"
#include "jni/jni_host.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  return qb::jni::onLoad(vm, {quillbrook_main, AppDelegate::releaseProcessState});
}
#endif
