# start: Laboratory_wall_repair
# The wall repair played to its end with real touches. Popup points (x, y) show at window points
# (512 + (x - 512) * 0.8, y) under the wide-screen squeeze.
# - Drill: picked at (538.4, 228) once it is in (1.5 s); its contact lies (-158, 53) from the finger
#   and a break's contact box reaches 50 up and right from its centre, so break (x, y) is drilled
#   with one move to (512 + (x + 183 - 512) * 0.8, y - 28). One break per pick; the drill is home
#   1.0 s after a contact; the plaster tool is home 1.7 s after the fifth.
# - Plaster: picked at (534.4, 215); each move leaves the probe on the stamp nearest the finger's
#   previous place, so the moves to (494.4, 408), (734.4, 408), (614.4, 408) and (614.4, 300) rest
#   it at three places that clear all 42 points. The bricks come in 1.0 s later.
# - Bricks: a thumb rides 90 above the finger, so brick (x, y) is reached with the finger at
#   (512 + (x - 512) * 0.8, y - 90). With --seed 1 the thumbs come as bricks 2 4 3 5 1 (the popup
#   prints "i,,,brick" lines); each is taken from slot 1 (438.4, 231), where the next moves up.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.6
expect sound Panel Entry.ogg
expect scene Laboratory_wall_repair
expect global isFullAdShouldShow false
shot wall_open
# Break 1 (510, 531).
down 538.4 228
expect sound tap button.ogg
move 656.8 503
expect sound Drill small.ogg
up 656.8 503
wait 1.05
# Break 2 (394, 484).
down 538.4 228
move 564 456
expect sound Drill small.ogg
up 564 456
wait 1.05
# Break 3 (375, 439).
down 538.4 228
move 548.8 411
expect sound Drill small.ogg
up 548.8 411
wait 1.05
# Break 4 (629, 483).
down 538.4 228
move 752 455
expect sound Drill small.ogg
up 752 455
wait 1.05
# Break 5 (576, 458): the drill leaves and the plaster tool comes in.
down 538.4 228
move 709.6 430
expect sound Drill small.ogg
up 709.6 430
wait 1.8
shot wall_drilled
# The plaster over the whole wall.
down 534.4 215
move 494.4 408
move 734.4 408
expect sound sponge.ogg
move 614.4 408
move 614.4 300
frames 1
expect sound tool_particle.ogg
up 614.4 300
wait 1.8
expect sound Put_Sound.ogg
shot wall_plastered
# Brick 2 (394, 484).
down 438.4 231
move 417.6 394
up 417.6 394
expect sound Puzzle Put.ogg
# Brick 4 (629, 483).
down 438.4 231
move 605.6 393
up 605.6 393
expect sound Puzzle Put.ogg
# Brick 3 (375, 439).
down 438.4 231
move 402.4 349
up 402.4 349
expect sound Puzzle Put.ogg
# Brick 5 (576, 458).
down 438.4 231
move 563.2 368
up 563.2 368
expect sound Puzzle Put.ogg
# Brick 1 (510, 531).
down 438.4 231
move 510.4 441
up 510.4 441
expect sound Puzzle Put.ogg
shot wall_done
wait 2.1
expect scene Laboratory_wall_repair
