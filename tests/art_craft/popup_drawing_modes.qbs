# start: art_craft_drawing_select
# The drawing chooser opened directly: frame 3 picks picture 3. Fill mode and one fill (fills alone
# never light Done, so its tap does nothing); the switch to pencil mode saves the three pictures; a
# pencil stroke lights Done, whose tap saves once more and pops the chooser 3 s later.
# Layer points (x, y) show at (512 + (x - 512) * 0.8, y); the colour chips stand in the palette
# layer (moved to x 130): paint chip k at (1024, 618 - 84 (k - 1)), pencil chip k at
# (1048, 617 - 64 (k - 1)).
wait 1.2
tap 666.4 505
expect global which_paint 3
wait 1.2
# Fill mode (input frozen 2 s), paint chip 4, the picture's first piece at (377, 259).
tap 63.2 348
expect sound tap button.ogg
wait 2.2
tap 921.6 366
tap 404 259
expect sound tap button.ogg
# Done is not lit: no click.
tap 942.4 730
wait 0.2
# Pencil mode: the switch after a fill saves the pictures.
tap 62.4 491
wait 2.2
expect file Selvane_1000.png
expect file ScreenSort189.png
expect file ScreenShot187.png
tap 940.8 361
wait 1.0
drag 352 300 672 500 0.4
expect sound pencil_color.ogg
shot drawing_modes
tap 942.4 730
expect sound tap button.ogg
wait 3.2
