# start: canteen_glass_break
# The broken-glass popup played through with real touches. The popup is squeezed to 0.8 across
# about x 512, so a layer point (x, y) shows at (512 + (x - 512) * 0.8, y). The thumbs rest on the
# tray at (390, 220), (515, 217), (637, 221) from 3.0 s; each piece, held 80 above the finger, fits
# its own place, (551, 485), (478, 487), (504, 379), within 30 on each axis.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 0.5
expect global how_open 3
expect global isFullAdShouldShow false
# A thumb still arriving cannot be taken.
tap 612 221
wait 2.8
shot glass_thumbs
# Piece 1 onto place 2: a silent miss, back on its tray slot.
drag 414.4 220 484.8 407 0.2
expect sound tap button.ogg
# The three pieces onto their own places.
drag 414.4 220 543.2 405 0.2
expect sound Puzzle Put.ogg
drag 514.4 217 484.8 407 0.2
expect sound Puzzle Put.ogg
drag 612 221 505.6 299 0.2
expect sound Puzzle Put.ogg
wait 0.5
shot glass_whole
# The close comes 2 s after the third piece.
wait 1.7
expect scene canteen_glass_break
