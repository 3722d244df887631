# start: ground_ball_repair
# The ball pump popup played with real touches. The popup is squeezed to 0.8 across about x 512,
# so a layer point (x, y) shows at (512 + (x - 512) * 0.8, y). The grab area (7 x 5 dots) lies at
# (605, 462); a stroke counts 21 or more above and below where the touch began.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.7
expect scene ground_ball_repair
expect global how_open 0
expect global isFullAdShouldShow false
# Pushing down first counts nothing.
down 586.4 462
wait 0.05
move 586.4 430
wait 0.05
up 586.4 430
# Three strokes in one touch.
down 586.4 462
wait 0.05
move 586.4 490
wait 0.05
move 586.4 430
wait 0.05
move 586.4 490
wait 0.05
move 586.4 430
wait 0.05
move 586.4 490
wait 0.05
move 586.4 430
wait 0.05
up 586.4 430
expect sound Air Pump.ogg
wait 2.2
shot pump_done
wait 3.0
expect scene ground_ball_repair
