# start: classroom_board_drawing
# Delete clears the drawing and gives every counted cell back: drawing the same stroke again
# lights Done once more, and Done then saves the pictures. (Were the cells kept counted, the second
# stroke would count nothing, Done would stay dim and no picture would be saved.)
# Layer points (x, y) show at (512 + (x - 512) * 0.8, y): the duster's home (510, 198) at
# (510.4, 198), chalk 2 (423, 198) at (440.8, 198), Delete (708, 604) at (668.8, 604), Done
# (800, 665) at (742.4, 665).
wait 2.2
# The duster: picked at its home, jumped to the left of the board, then swept across 40 below
# the stamps. The probe, on the last stamp, reaches every row from y 427 and the hundredth cell
# counted ends the wipe before the sweep is over (later moves do nothing).
down 510.4 198
move 246.4 387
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
wait 3.0
drag 440.8 198 614.4 420 1.0
wait 0.2
tap 668.8 604
expect sound tap button.ogg
shot board_deleted
# The same stroke again.
drag 440.8 198 614.4 420 1.0
expect sound pencil_color.ogg
wait 0.2
tap 742.4 665
expect trace save ScreenShot2.png 1024x768
