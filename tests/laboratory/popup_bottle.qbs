# start: Laboratory_bottle_jigsaw
# The bottle jigsaw played to its end with real drags. The popup is squeezed to 0.8 across about
# x 512, so a layer point (x, y) shows at (512 + (x - 512) * 0.8, y). A held piece rides 80 above
# the finger and fits within 40 of its own slot's centre, so slot (x, y) is reached with the finger
# at (512 + (x - 512) * 0.8, y - 80):
#   slot 1 (513, 489) -> 512.8 409    slot 2 (508, 441) -> 508.4 361    slot 3 (504, 333) -> 505.6 253
#   slot 4 (509, 291) -> 509.6 211    slot 5 (526, 403) -> 523.2 323
# One coin flip at set-up decides whether pieces 1 and 3 start at (365, 500) / (364, 274) or the
# other way round, and the same for pieces 2 and 4 at (659, 217) / (639, 530); piece 5 is always at
# (661, 380). Each home is tried against both slots of its pair: the wrong one misses and the piece
# jumps back at once, so the script holds for either layout. Opened directly, the popup is the
# only scene, so its close (a pop 2.0 s after the fifth piece) is refused and it stays.
# Before 1.2 s every piece still has scale 0: a touch finds nothing.
tap 394.4 500
wait 2.4
expect scene Laboratory_bottle_jigsaw
expect global how_open 0
expect global isFullAdShouldShow false
shot bottle_open
# Piece 5 onto another piece's slot (slot 3): back home, no sound but the pick's.
drag 631.2 380 505.6 253 0.3
expect sound tap button.ogg
drag 631.2 380 523.2 323 0.3
expect sound Puzzle Put.ogg
# Pieces 1 and 3: (365, 500) and (364, 274) onto slots 1 and 3.
drag 394.4 500 512.8 409 0.3
drag 394.4 500 505.6 253 0.3
expect sound Puzzle Put.ogg
drag 393.6 274 512.8 409 0.3
drag 393.6 274 505.6 253 0.3
expect sound Puzzle Put.ogg
shot bottle_half
# Pieces 2 and 4: (659, 217) and (639, 530) onto slots 2 and 4.
drag 629.6 217 508.4 361 0.3
drag 629.6 217 509.6 211 0.3
expect sound Puzzle Put.ogg
drag 613.6 530 508.4 361 0.3
drag 613.6 530 509.6 211 0.3
expect sound Puzzle Put.ogg
# The fifth piece: the outline goes after 0.1 s and the mended bottle pulses twice.
wait 0.5
shot bottle_done
wait 2.0
expect scene Laboratory_bottle_jigsaw
