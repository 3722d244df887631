# start: art_craft_oregami_select
# The origami chooser opened directly: frame 4 picks model 4, whose fourteen folds hand over between
# two fold spots (A six times, B six times, A, B). With the 64 x 64 placeholder dot the spots overlap
# (A at (347, 418) scaled 13 x 15, B at (604, 388) scaled 15 x 15): A is tapped at (300, 418), B at
# (900, 388) outside A, and A at (60, 581) after spot B's sixth fold has moved it to (205, 581).
# Layer points (x, y) show at (512 + (x - 512) * 0.8, y).
wait 1.2
tap 426.4 277
expect global which_oregami 4
wait 0.6
# A tap on spot B before spot A's sixth fold only locks the spots for 1 s.
tap 822.4 388
wait 1.1
tap 342.4 418
expect sound paper_fold.ogg
wait 2.1
tap 342.4 418
expect sound paper_fold.ogg
wait 2.1
tap 342.4 418
expect sound paper_fold.ogg
wait 2.1
tap 342.4 418
expect sound paper_fold.ogg
wait 2.1
tap 342.4 418
expect sound paper_fold.ogg
wait 2.1
tap 342.4 418
expect sound paper_fold.ogg
wait 2.1
# Spot B, under its 1 s lock.
tap 822.4 388
expect sound paper_fold.ogg
wait 1.1
tap 822.4 388
expect sound paper_fold.ogg
wait 1.1
tap 822.4 388
expect sound paper_fold.ogg
wait 1.1
tap 822.4 388
expect sound paper_fold.ogg
wait 1.1
tap 822.4 388
expect sound paper_fold.ogg
wait 1.1
tap 822.4 388
expect sound paper_fold.ogg
wait 1.1
# Spot A, moved, once; then spot B's last fold.
tap 150.4 581
expect sound paper_fold.ogg
wait 2.1
tap 822.4 388
expect sound paper_fold.ogg
# Complete 2.7 s later; the final burst 1.0 s after that.
wait 3.9
expect sound ending particle.ogg
shot origami_model4_done
# Done answers only once lit (its click); 1.0 s later it pops the chooser's scene, which, opened
# alone here, stays as the last one.
tap 942.4 720
expect sound tap button.ogg
wait 1.2
