# start: Laboratory_fan_wire_repair
# The fan wire repair played through its five stages with real touches. The popup is squeezed to
# 0.8 across about x 512, so a layer point (x, y) shows at (512 + (x - 512) * 0.8, y).
# - The screwdriver's top-left corner sits on its home (60, 395): it is gripped at (92, 363), shown
#   at (176, 363). Its tip rides at the finger + (128, -111); a bolt is met where its 64-point box
#   meets the tip's box. The bolts are in the panel, 70 higher in the popup: out at (347, 625),
#   (673, 626), (347, 296), (674, 296); back at (347, 645), (672, 646), (346, 316), (672, 316). Each
#   pick makes one contact; the screwdriver then goes home by itself in 1.2 s.
# - The cover and the fan show at the panel's centre, (512, 454).
# - Wire ends A (499, 521), (452, 491), (477, 426) and B (543, 463), (545, 515), (590, 452) are
#   128-point boxes; a spark dragged from A reaching B joins the wire.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.8
expect scene Laboratory_fan_wire_repair
expect global how_open 0
expect global isFullAdShouldShow false
shot fan_open
# Stage 1: a release before any contact puts the screwdriver home at once.
down 176 363
move 400 300
up 400 300
# Bolts out, in the order 3, 1, 4, 2.
down 176 363
move 277.6 407
expect sound Pluck.ogg
up 277.6 407
wait 1.3
down 176 363
move 277.6 736
up 277.6 736
wait 1.3
down 176 363
move 539.2 407
up 539.2 407
wait 1.3
down 176 363
move 538.4 737
up 538.4 737
expect sound Screw.ogg
shot fan_bolts_out
# The cover is armed 2.0 s after the fourth bolt; a tap lifts it and the wires zoom in.
wait 2.1
tap 512 454
expect sound tap button.ogg
# 1.6 s later the fan can be moved aside; input then rests for 1.2 s. The tap lands in wire 1's
# end B box too, but a stage tap picks no wire.
wait 1.7
tap 512 454
wait 1.3
shot fan_wires
# Stage 4: each wire from its end A to its end B.
drag 501.6 521 536.8 463 0.2
expect sound Join_wire.ogg
drag 464 491 538.4 515 0.2
expect sound Join_wire.ogg
drag 484 426 574.4 452 0.2
expect sound Join_wire.ogg
# The fan and cover come back; the bolts fly back from 2.0 s; the screwdriver is home at 5.0 s.
wait 5.2
expect sound Pluck.ogg
shot fan_bolts_back
# Stage 5: bolts back, in the order 2, 4, 1, 3.
down 176 363
move 537.6 757
up 537.6 757
wait 1.3
down 176 363
move 537.6 427
up 537.6 427
wait 1.3
down 176 363
move 277.6 756
up 277.6 756
wait 1.3
down 176 363
move 276.8 427
up 276.8 427
# The fan spins from 1.0 s, the final sparkle shows at 2.1 s, the pop comes at 3.0 s.
wait 2.2
expect sound ending particle.ogg
shot fan_done
wait 1.0
expect scene Laboratory_fan_wire_repair
