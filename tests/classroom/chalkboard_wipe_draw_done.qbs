# start: classroom_board_drawing
# The chalkboard popup on its own: wipe the dust, draw with chalk 1, Done saves the three pictures.
# The popup is squeezed to 0.8 across about x 512, so a layer point (x, y) shows at
# (512 + (x - 512) * 0.8, y): the duster's home (510, 198) at (510.4, 198), chalk 1 (364, 198) at
# (393.6, 198), Done (800, 665) at (742.4, 665). Every picture is a 64 x 64 placeholder here.
wait 0.1
expect scene classroom_board_drawing
# The duster slides home from 1.5 s to 2.0 s.
wait 1.6
expect sound Put_Sound.ogg
wait 0.5
shot board_open
# The duster: picked at its home, jumped to the left of the board, then swept across 40 below
# the stamps. The probe, on the last stamp, reaches every row from y 427 and the hundredth cell
# counted ends the wipe before the sweep is over (later moves do nothing).
down 510.4 198
move 246.4 387
expect sound sponge.ogg
move 258.4 387
move 270.4 387
move 282.4 387
move 294.4 387
move 306.4 387
move 318.4 387
move 330.4 387
move 342.4 387
move 354.4 387
move 366.4 387
move 378.4 387
move 390.4 387
move 402.4 387
move 414.4 387
move 426.4 387
move 438.4 387
move 450.4 387
move 462.4 387
move 474.4 387
move 486.4 387
move 498.4 387
move 510.4 387
move 522.4 387
move 534.4 387
move 546.4 387
move 558.4 387
move 570.4 387
move 582.4 387
move 594.4 387
move 606.4 387
move 618.4 387
move 630.4 387
move 642.4 387
move 654.4 387
move 666.4 387
move 678.4 387
move 690.4 387
move 702.4 387
move 714.4 387
move 726.4 387
move 738.4 387
move 750.4 387
move 762.4 387
move 774.4 387
move 786.4 387
up 786.4 387
expect sound tool_particle.ogg
# The chalks jump in one after another; chalk 6 is idle 2.8 s after the wipe.
wait 3.0
shot board_wiped
# Chalk 1 drawn up across the board: once more than two cells are counted, Done and Delete light.
drag 393.6 198 614.4 420 1.0
expect sound pencil_color.ogg
wait 0.3
# Done saves the whole popup, the board cut out (the mask's size) and the board on a window-sized
# canvas, in that order, before the tap returns.
tap 742.4 665
expect trace save ScreenShot2.png 1024x768
expect file Selvane_1.png
expect file ScreenSort1.png
shot board_done
