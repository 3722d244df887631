# The picker's arrows walk to card 4, whose coming-soon card does nothing; Home and the back key
# return to the title. Window points: Next (871.2, 402), Previous (150.4, 402), Home (46.4, 701),
# the card in view (512, 384).
wait 3.6
tap 460.8 310
wait 1.7
expect scene LevelSelection
# Previous is dimmed on card 1.
tap 150.4 402
wait 1.05
tap 871.2 402
expect sound general_click.mp3
wait 1.05
tap 871.2 402
wait 1.05
tap 871.2 402
wait 1.05
tap 512 384
wait 2.0
expect scene LevelSelection
tap 150.4 402
expect sound general_click.mp3
wait 1.05
tap 46.4 701
expect trace scene replace main_screen
wait 1.1
expect scene main_screen
wait 3.6
tap 460.8 310
wait 1.7
expect scene LevelSelection
wait 2.1
back
expect trace scene replace main_screen
wait 1.1
expect scene main_screen
