# Title -> Play -> card 1 -> the school map -> the locker room. The map is squeezed to 0.8 across
# about x 512, so a design point (x, y) shows at (512 + (x - 512) * 0.8, y): the locker room's hit
# area (535, 568) at (530.4, 568), the classroom's (529, 371) at (525.6, 371).
wait 3.6
tap 460.8 310
wait 1.7
expect scene LevelSelection
tap 512 384
wait 1.9
expect host rectangleBannerHide
expect scene level_Screen
# A room tap bursts at once; a second tap within the second finds input frozen.
tap 530.4 568
expect sound tool_particle.ogg
expect global whichLevel 5
tap 525.6 371
expect global whichLevel 5
wait 0.8
expect scene level_Screen
wait 0.2
expect scene locker_cleaning_room
expect global _whichLevel 5
expect global how_open 2
expect global isFullAdShouldShow true
expect global isChristmasLevel false
wait 1.1
expect stack locker_cleaning_room
