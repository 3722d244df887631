package com.sdk.promova;

/** The SDK's rewarded-ad class: it reports to the game through the library's three callbacks. */
public final class PromovaRewardedAdmob {
  public native void PromovaOnRewardADLoaded();

  public native void PromovaOnRewardAdFailedToLoad();

  public native void PromovaOnUserEarnedReward();
}
