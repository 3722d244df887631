# Title -> Play -> the world picker; card 1 opens the school map 1 s after the tap through a 0.8 s
# fade; the map's back key returns; Next, then card 2 opens the Christmas map; its back key returns
# and the picker clears the Christmas flag. Window points: card (512, 384), Next (871.2, 402).
wait 3.6
tap 460.8 310
wait 1.7
expect scene LevelSelection
expect global isChristmasLevel false
expect global isBannerHide false
tap 512 384
expect sound button_press.mp3
# The back key during the guard does nothing.
back
wait 0.85
expect scene LevelSelection
wait 1.0
expect scene level_Screen
expect global _whichMap 1
wait 2.1
back
wait 0.6
expect scene LevelSelection
tap 871.2 402
expect sound general_click.mp3
wait 1.05
tap 512 384
wait 1.9
expect scene Christmas_MapLevel
expect global _whichMap 2
expect global isChristmasLevel true
wait 2.1
back
wait 0.6
expect scene LevelSelection
expect global isChristmasLevel false
