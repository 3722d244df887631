# start: locker_room_needle_view
# The bench crack popup played with real touches. The popup is squeezed to 0.8 across about x 512,
# so a layer point (x, y) shows at (512 + (x - 512) * 0.8, y).
# - The cotton box waits at (430, 195), the filler holder at (629, 195); the crack's mark is a 64-point
#   box at (599, 380).
# - A cotton ball is held 60 above the finger; its 30-point contact square (lower-left corner at the
#   ball's centre) dabs on touching the mark. The filler's nozzle mark rides (-30, -130) from the finger.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.4
expect scene locker_room_needle_view
expect global how_open 0
expect global isFullAdShouldShow false
shot needle_open
# The filler is not armed before the third dab.
drag 605.6 195 605.6 510 0.2
# A cotton ball let go short of the crack flies back; the same ball shows in the box again.
drag 446.4 195 342.4 500 0.2
wait 0.6
# Three dabs.
drag 446.4 195 574.4 300 0.2
expect sound cotton rub.ogg
wait 0.35
drag 446.4 195 574.4 300 0.2
expect sound cotton rub.ogg
wait 0.35
drag 446.4 195 574.4 300 0.2
expect sound cotton rub.ogg
wait 0.35
# The cotton box is spent: a fourth try takes nothing.
drag 446.4 195 574.4 300 0.2
# The fill: eight rocks with the clock tick while the crack fills frame by frame.
drag 605.6 195 605.6 510 0.2
wait 1.6
expect sound ClockTick.ogg
shot needle_filled
wait 2.6
expect scene locker_room_needle_view
