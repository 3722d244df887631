// Class paths of the Java classes the game calls static methods on: the host activity that loads
// the game's native library, and the advertising SDK's bridge class. The desktop host registers
// its stand-in methods under the same paths.
#pragma once

namespace java_classes {

// The Android host activity ("launchMarket", "popup1", "getCurrentVersionName", ...).
inline constexpr const char* kHostActivity = "org/quillbrook/game/AppActivity";
// The advertising SDK's bridge ("bannerAdBottom", "hideBanner", "interstitialAd", ...).
inline constexpr const char* kPromovaBridge = "com/sdk/promova/PromovaBridge";

}  // namespace java_classes
