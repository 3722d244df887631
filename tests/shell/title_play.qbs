# The title screen's timeline and Play. The screen is squeezed to 0.8 across about x 512, so a
# design point (x, y) shows at (512 + (x - 512) * 0.8, y): Play (448, 310) at (460.8, 310).
expect scene main_screen
expect stack main_screen
wait 1.6
expect sound title_sound.ogg
# Before its pop-in at 3.0 s Play has an empty box: the tap does nothing.
wait 1.1
tap 460.8 310
wait 0.8
expect scene main_screen
# Popped in: the tap plays the burst sound, a second quick tap finds it pressed.
tap 460.8 310
expect sound tool_particle.ogg
tap 460.8 310
wait 0.6
expect trace scene replace LevelSelection
wait 1.1
expect scene LevelSelection
expect stack LevelSelection
