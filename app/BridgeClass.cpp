/*
 * Forwards game requests to static methods of the Java host activity or to Promova, and copies the
 * host's version answers into the shared globals that the rest of the game reads.
 */
#include "app/BridgeClass.h"

#include "app/Promova.h"
#include "app/java_classes.h"
#include "common/globals.h"
#include "qb/audio.h"
#include "qb/java_call.h"
#include "qb/random.h"

using namespace qb;

void BridgeClass::RateGame() { JavaCall::callStaticVoid(java_classes::kHostActivity, "launchMarket"); }

void BridgeClass::exitGame() { JavaCall::callStaticVoid(java_classes::kHostActivity, "popup1"); }

void BridgeClass::MoreGame(int) { Promova::showMoreApps(); }

void BridgeClass::getVersionName() {
  bool found = false;
  std::string name = JavaCall::callStaticString(java_classes::kHostActivity, "getCurrentVersionName", &found);
  // Without the check, a host that lacks the method would overwrite the global with whatever the
  // failed call returned.
  if (found) versionName = name;
}

void BridgeClass::getCurrentVersionCode() {
  bool found = false;
  int code = JavaCall::callStaticInt(java_classes::kHostActivity, "getCurrentVersionCode", &found);
  if (found) versionCode = code;
}

void BridgeClass::loadadmobFullAd() { JavaCall::callStaticVoid(java_classes::kHostActivity, "loadFullad"); }

void BridgeClass::Appriciation() {
  static const char* const kClips[] = {"perfect.ogg",   "Vary_Good.ogg", "Well_Done.ogg", "amzing.ogg",
                                       "Excellent.ogg", "GOOD_JOB.ogg",  "owsome.ogg"};
  int pick = Random::randInt(1, 7);
  // The clips are numbered 1 to 7 but stored from 0, so pick 1 plays "perfect.ogg" and pick 7
  // plays "owsome.ogg".
  AudioEngine::getInstance()->playEffect(kClips[pick - 1], false, 1.0f, 0.0f, 1.0f);
}

float BridgeClass::scaleMyView() { return 1.0f; }

void BridgeClass::showAd() {}
