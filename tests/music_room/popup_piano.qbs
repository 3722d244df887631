# start: piano_popup
# The piano popup opened directly: the broken switch, the towel on the chip (49 rubs, 30-point
# squares up-right of both centres, the towel 70 above the finger), the new switch dropped on the chip.
# Layer points (x, y) show at (512 + (x - 512) * 0.8, y).
wait 1.2
expect global how_open 1
tap 516.8 358
expect sound Puzzle Put.ogg
wait 2.1
down 405.6 217
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
move 511.2 288
move 512.8 288
up 512 288
expect sound towel RUB.ogg
wait 1.4
drag 405.6 217 512 288 0.2
expect sound Puzzle Put.ogg
wait 2.2
shot piano_mended
expect scene piano_popup
