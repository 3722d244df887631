# The Christmas map opens the classroom (hot spot 3 at (557.6, 316) on the squeezed map): the room
# hides the bottom banner, and the interstitial flag the map set stays for it.
wait 3.6
tap 460.8 310
wait 1.7
tap 871.2 402
wait 1.05
tap 512 384
wait 1.9
expect scene Christmas_MapLevel
# The back key before 2 s does nothing; the hot spot works at once.
back
expect scene Christmas_MapLevel
tap 557.6 316
expect global whichLevel 3
wait 1.0
expect host hideBanner
expect scene ChristmasClassRoom
expect global _whichLevel 3
expect global isBannerHide true
expect global isFullAdShouldShow true
expect global how_open 2
