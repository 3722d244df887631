# start: classroom_painting
# The painting jigsaw played to its end with real drags. Layer points (x, y) show at
# (512 + (x - 512) * 0.8, y) under the wide-screen squeeze: slot 1 (93, 545) at (176.8, 545). A held
# thumb rides 80 above the finger, so a piece's place (x, y) is reached with the finger at
# (512 + (x - 512) * 0.8, y - 80). The queue is shuffled from the clock, which the seeded run derives
# from the seed: with --seed 1 the pieces come in the order 3 6 4 8 9 1 5 7 2 (the popup prints
# "i,,,piece" lines); each is taken from slot 1, where the next one moves up after a placement.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 2.5
expect scene classroom_painting
expect global how_open 2
expect global isFullAdShouldShow false
shot painting_open
# Picked and let go in place: the thumb flies back to its slot with its sound.
tap 176.8 545
expect sound Put_Sound.ogg
wait 0.4
# Dropped on another piece's place (piece 1's): not taken, home again.
drag 176.8 545 392.8 438 0.3
expect sound Put_Sound.ogg
wait 0.4
# Piece 3 onto (660, 518).
drag 176.8 545 630.4 438 0.3
expect sound Puzzle Put.ogg
# Piece 6 onto (635, 386).
drag 176.8 545 610.4 306 0.3
expect sound Puzzle Put.ogg
# Piece 4 onto (384, 386).
drag 176.8 545 409.6 306 0.3
expect sound Puzzle Put.ogg
# Piece 8 onto (508, 230).
drag 176.8 545 508.8 150 0.3
expect sound Puzzle Put.ogg
shot painting_half
# Piece 9 onto (658, 254).
drag 176.8 545 628.8 174 0.3
expect sound Puzzle Put.ogg
# Piece 1 onto (363, 518).
drag 176.8 545 392.8 438 0.3
expect sound Puzzle Put.ogg
# Piece 5 onto (508, 387).
drag 176.8 545 508.8 307 0.3
expect sound Puzzle Put.ogg
# Piece 7 onto (363, 252).
drag 176.8 545 392.8 172 0.3
expect sound Puzzle Put.ogg
# Piece 2 onto (510, 542).
drag 176.8 545 510.4 462 0.3
# The ninth: the panel slides out at once (its sound) and the painting pulses.
expect sound Panel Entry.ogg
wait 0.3
shot painting_done
wait 1.0
expect scene classroom_painting
