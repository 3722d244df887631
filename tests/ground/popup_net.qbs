# start: ground_jali_repair
# The net repair popup played with real touches (squeezed as the room). The pliers' jaws ride 40
# left of and 79 above the finger; the new piece rides 30 above it.
wait 1.7
expect scene ground_jali_repair
expect global how_open 0
# Pliers let go short of the torn spot go back; then their jaws meet it and the cut runs.
down 619.2 210
wait 0.05
move 742.4 150
wait 0.05
up 742.4 150
down 619.2 210
wait 0.05
move 582.4 300
wait 0.05
up 582.4 300
expect sound scissors2.ogg
wait 5.3
shot net_cut
# A miss sends the new piece back; then it goes into place.
drag 830.4 191 342.4 600 0.3
wait 0.2
drag 830.4 191 524 367 0.3
expect sound Puzzle Put.ogg
wait 2.4
expect scene ground_jali_repair
