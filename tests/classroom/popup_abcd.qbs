# start: classroom_abcd_matching
# The alphabet popup played to its end with real drags. Layer points (x, y) show at
# (512 + (x - 512) * 0.8, y): queue slot 1 (354, 189) at (385.6, 189). A held letter rides 90 above
# the finger, so a shadow at (x, y) is reached with the finger at (512 + (x - 512) * 0.8, y - 90).
# The queue is shuffled from the clock, derived from the seed in a seeded run: with --seed 1 the
# letters come g p f u z r x s v k j n l i t a y q e h o b m w c d (the popup prints "i,,,letter"
# lines, a = 1). Each is taken from slot 1; after a match the next one moves up at once. The letters
# can be picked once they have risen and settled, 6.4 s after the popup opens.
wait 6.6
expect scene classroom_abcd_matching
expect global how_open 0
shot abcd_open
# g dropped on a's shadow: every release sends the letter home; no match.
drag 385.6 189 396 460 0.3
expect sound Put_Sound.ogg
wait 0.4
# g onto its shadow (366, 483).
drag 385.6 189 395.2 393 0.3
expect sound Puzzle Put.ogg
# p onto its shadow (558, 416).
drag 385.6 189 548.8 326 0.3
expect sound Puzzle Put.ogg
# f onto its shadow (657, 550).
drag 385.6 189 628 460 0.3
expect sound Puzzle Put.ogg
# u onto its shadow (494, 349).
drag 385.6 189 497.6 259 0.3
expect sound Puzzle Put.ogg
# z onto its shadow (569, 282).
drag 385.6 189 557.6 192 0.3
expect sound Puzzle Put.ogg
# r onto its shadow (681, 416).
drag 385.6 189 647.2 326 0.3
expect sound Puzzle Put.ogg
# x onto its shadow (455, 282).
drag 385.6 189 466.4 192 0.3
expect sound Puzzle Put.ogg
# s onto its shadow (375, 349).
drag 385.6 189 402.4 259 0.3
expect sound Puzzle Put.ogg
# v onto its shadow (556, 349).
drag 385.6 189 547.2 259 0.3
expect sound Puzzle Put.ogg
# k onto its shadow (602, 483).
drag 385.6 189 584 393 0.3
expect sound Puzzle Put.ogg
# j onto its shadow (541, 483).
drag 385.6 189 535.2 393 0.3
expect sound Puzzle Put.ogg
# n onto its shadow (436, 416).
drag 385.6 189 451.2 326 0.3
expect sound Puzzle Put.ogg
# l onto its shadow (659, 483).
drag 385.6 189 629.6 393 0.3
expect sound Puzzle Put.ogg
shot abcd_half
# i onto its shadow (490, 483).
drag 385.6 189 494.4 393 0.3
expect sound Puzzle Put.ogg
# t onto its shadow (431, 349).
drag 385.6 189 447.2 259 0.3
expect sound Puzzle Put.ogg
# a onto its shadow (367, 550).
drag 385.6 189 396 460 0.3
expect sound Puzzle Put.ogg
# y onto its shadow (511, 282).
drag 385.6 189 511.2 192 0.3
expect sound Puzzle Put.ogg
# q onto its shadow (618, 416).
drag 385.6 189 596.8 326 0.3
expect sound Puzzle Put.ogg
# e onto its shadow (597, 550).
drag 385.6 189 580 460 0.3
expect sound Puzzle Put.ogg
# h onto its shadow (433, 483).
drag 385.6 189 448.8 393 0.3
expect sound Puzzle Put.ogg
# o onto its shadow (492, 416).
drag 385.6 189 496 326 0.3
expect sound Puzzle Put.ogg
# b onto its shadow (425, 550).
drag 385.6 189 442.4 460 0.3
expect sound Puzzle Put.ogg
# m onto its shadow (370, 416).
drag 385.6 189 398.4 326 0.3
expect sound Puzzle Put.ogg
# w onto its shadow (623, 349).
drag 385.6 189 600.8 259 0.3
expect sound Puzzle Put.ogg
# c onto its shadow (487, 550).
drag 385.6 189 492 460 0.3
expect sound Puzzle Put.ogg
# d onto its shadow (542, 550).
drag 385.6 189 536 460 0.3
expect sound Puzzle Put.ogg
wait 0.2
expect sound tool_particle.ogg
shot abcd_done
wait 1.0
expect scene classroom_abcd_matching
