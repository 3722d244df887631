# start: Laboratory_wall_repair
# The wall repair's ways of missing (window points as in wall_playthrough.qbs):
# - a drill let go away from every break goes home at once and drills nothing;
# - the drill does not answer once the fifth break is drilled, in the half second it waits at home;
# - the plaster tool does not answer once the 42nd point is cleared, in the half second before it
#   leaves, so the bricks can still be dragged;
# - a brick dropped on another brick's hole, or let go where it was picked, flies home with
#   "sfx_wrong.ogg"; then dropped on its own hole it is taken.
# With --seed 1 the first thumb is brick 2 (394, 484).
wait 1.6
# Let go over the tray, far from the breaks: home again.
down 538.4 228
move 600 150
up 600 150
expect sound tap button.ogg
down 538.4 228
move 656.8 503
expect sound Drill small.ogg
up 656.8 503
wait 1.05
down 538.4 228
move 564 456
up 564 456
wait 1.05
down 538.4 228
move 548.8 411
up 548.8 411
wait 1.05
down 538.4 228
move 752 455
up 752 455
wait 1.05
down 538.4 228
move 709.6 430
expect sound Drill small.ogg
up 709.6 430
wait 1.1
# The drill is home and still until 1.5 s after the fifth break: a finger held on it from then
# until after it should have left picks nothing, so the drill leaves as usual and the plaster tool,
# whose grip lies inside the drill's home box, is the one picked next.
down 538.4 228
wait 0.6
up 538.4 228
wait 0.1
down 534.4 215
move 494.4 408
move 734.4 408
expect sound sponge.ogg
move 614.4 408
move 614.4 300
frames 1
expect sound tool_particle.ogg
up 614.4 300
wait 0.2
# The plaster tool is home and still until 0.5 s after the last point: a tap there picks nothing.
tap 534.4 215
wait 1.8
# Brick 2 dropped on brick 1's hole: not taken.
down 438.4 231
move 510.4 441
up 510.4 441
expect sound sfx_wrong.ogg
wait 0.5
# Picked and let go in place: home again.
tap 438.4 231
expect sound sfx_wrong.ogg
wait 0.5
# On its own hole: taken.
down 438.4 231
move 417.6 394
up 417.6 394
expect sound Puzzle Put.ogg
