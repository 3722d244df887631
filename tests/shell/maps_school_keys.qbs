# The school map's Home and back key. Home (56 - 130, 701) shows at (43.2, 701) on the squeezed map;
# the back key is dead for 2 s after the map is built, then fades to the picker in 0.5 s.
wait 3.6
tap 460.8 310
wait 1.7
tap 512 384
wait 1.9
expect scene level_Screen
tap 43.2 701
expect sound tap button.ogg
expect scene LevelSelection
wait 3.1
# Card 1 again, then the back key: too early, then in time.
tap 512 384
wait 1.05
expect scene level_Screen
back
wait 0.5
expect scene level_Screen
wait 1.5
back
expect scene LevelSelection
expect global _whichMap 1
wait 0.6
# The fade has given input back: the picker takes taps again once its own guard is over.
wait 3.1
tap 512 384
expect sound button_press.mp3
wait 1.9
expect scene level_Screen
# The classroom's hit area (529, 371) shows at (525.6, 371).
tap 525.6 371
wait 1.05
expect scene classroom_cleaning
expect global _whichLevel 1
expect global how_open 1
