# Title -> Play -> card 1 -> the school map -> room 1 (the classroom) and back to the map through the
# overlay's exit popup (the back key opens it once the overlay's keypad is on, 5 s in). The map and
# the room are squeezed to 0.8 across about x 512: the classroom's hit area (529, 371) shows at
# (525.6, 371), the exit popup's Yes (812, 544) at (752, 544).
wait 3.6
tap 460.8 310
wait 1.7
expect scene LevelSelection
tap 512 384
wait 1.9
expect scene level_Screen
tap 525.6 371
wait 1.0
expect scene classroom_cleaning
expect global _whichLevel 1
wait 5.2
back
wait 0.5
expect global isExitPopupVisible true
tap 752 544
wait 1.1
expect scene level_Screen
expect stack level_Screen
