# Title -> Play -> Next -> card 2 -> the Christmas map (without assets there is no map skeleton:
# the map shows without its picture and still works) -> Home -> the picker again -> card 2 -> the
# tree-making chooser. Squeezed map: design (x, y) shows at (512 + (x - 512) * 0.8, y). Hot spot 3 (569, 316) at
# (557.6, 316), hot spot 5 (729, 432) at (685.6, 432), Home (-74, 701) at (43.2, 701).
wait 3.6
tap 460.8 310
wait 1.7
tap 871.2 402
wait 1.05
tap 512 384
wait 1.9
expect scene Christmas_MapLevel
expect global isChristmasLevel true
expect global isBannerHide false
expect global isFullAdShouldShow true
# Home leaves the Christmas world.
tap 43.2 701
expect sound tap button.ogg
expect scene LevelSelection
expect global isChristmasLevel false
wait 3.1
# The strip is back on card 1 in a new picker: Next, card 2, then the tree-making chooser.
tap 871.2 402
wait 1.05
tap 512 384
wait 1.9
expect scene Christmas_MapLevel
tap 685.6 432
expect sound tool_particle.ogg
expect global whichLevel 5
wait 1.0
expect scene TreeMakingSelection
expect global _whichLevel 5
expect global isFullAdShouldShow false
expect global isTreeMakingOpen false
expect global how_open 1
expect global isChristmasLevel true
