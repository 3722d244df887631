# start: ground_gall_popup
# The sticker board popup played with real touches (squeezed as the room). The shapes are dragged
# 80 below their shadows; shape 2 starts at (659, 292) and shapes 1 and 3 at (396, 218) and
# (394, 368) in either order, and the shadows of 1 and 3 lie so close that either lands on its own.
wait 2.7
expect scene ground_gall_popup
expect global how_open 2
# Shape 2 on shadow 1 is a miss; then on its own.
drag 629.6 292 520 427 0.3
wait 0.3
drag 629.6 292 516.8 236 0.3
expect sound Puzzle Put.ogg
drag 419.2 218 520 427 0.3
wait 0.3
drag 417.6 368 519.2 413 0.3
wait 1.0
# Two stickers: the last one stays; then done.
tap 207.2 595
wait 0.5
tap 204.8 268
wait 0.5
expect global which_Sticker 4
shot sticker_board
tap 740 667
expect sound tap button.ogg
wait 2.2
