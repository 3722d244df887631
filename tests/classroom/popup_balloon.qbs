# start: classroom_ballon_mini_game
# The balloon letter game, which no room opens. Balloons rise from layer y -200 to 1500 in 10 s,
# one every 1.5 s from 1.5 s, at a random x; layer points (x, y) show at (512 + (x - 512) * 0.8, y).
# Their places and letters come from the engine's random source, so they hold for --seed 1 only:
# the first balloon carries the target letter and is under window (420, 250) at 3.9 s; the second
# carries another letter and is under (380, 230) at 5.4 s. Should a change before the game move
# them, find them again by tapping along those rows at those times and reading the trace.
wait 0.1
expect scene classroom_ballon_mini_game
wait 3.8
shot balloon_first
# A right pop: praise, and the coin flies to the counter (5 coins when it lands 0.8 s later).
tap 420 250
expect sound Coin collect.ogg
wait 1.5
# A wrong pop: a wrong clip and the first life empties.
tap 380 230
expect sound wrong_ans123.ogg
wait 1.0
shot balloon_after_pops
