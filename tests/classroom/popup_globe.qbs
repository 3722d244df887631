# start: classroom_earth_glob
# The globe popup played to its end. Layer points (x, y) show at (512 + (x - 512) * 0.8, y) under
# the wide-screen squeeze: the glue tube's home (355, 199) at (386, 199), piece A's (504, 196) at
# (505.6, 196), piece B's (660, 201) at (630.4, 201). A held tool rides 80 above the finger. The
# tube starts the glue run as soon as its box meets the 80 x 80 square up and right of either
# slot's centre (piece A's slot (557, 523), piece B's (575, 453)): the finger at layer (600, 440),
# window (582.4, 440), is enough. A piece clicks in when its box meets the 30 x 30 square up and
# right of its slot's centre: the finger at layer (557, 443) for A, (575, 373) for B. Opened
# directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.5
expect scene classroom_earth_glob
expect global how_open 0
expect global isFullAdShouldShow false
shot globe_open
# The pieces wait for the glue: a tap on piece A picks nothing.
tap 505.6 196
# The tube released short of the crack goes home at once.
drag 386 199 450 320 0.3
expect sound tap button.ogg
# The tube onto the crack: the run freezes input (the release is lost) and drips for 4.32 s.
down 386 199
move 582.4 440
up 582.4 440
expect sound Drop.ogg
wait 2.0
shot globe_glue_run
wait 2.5
# Piece B first, then piece A (either order).
drag 630.4 201 562.4 373 0.3
expect sound Puzzle Put.ogg
drag 505.6 196 548 443 0.3
expect sound Puzzle Put.ogg
# The globe spins through its twenty frames (4 s) from 0.1 s after the second piece.
wait 2.0
shot globe_spinning
wait 4.2
expect scene classroom_earth_glob
shot globe_done
