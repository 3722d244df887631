#!/usr/bin/env python3
"""Writes playthrough.qbs: the Christmas classroom played from the Christmas map through the room, its
three popups and the bedroom stage to the level-complete popup and Next into the Christmas science lab.

Every step is played with real touches: drags for the dust, the toys and the number pieces, down /
move / up runs for the four tools, the duster, a chalk and the cupboard's item, taps for the map, the
openers, Done, the stage's panels and Next. The room, its popups and the stage are squeezed (0.8
across about x 512); the Script maps layer points. Without an asset folder every picture is a 64 x 64
placeholder, and the stand-in folder keeps that size for everything a touch is tested against.

Rubbing: a fresh piece needs 49 moves (255 down by 5 to 10); each piece gets moves at the finger point
that puts the tool's contact on it until it must be gone. Moves on a cleared piece, or after the
step's end, change nothing.

The cupboard offers each item's kind at random, so one run of moves carries the item over every gap
of all three shelves: only a gap of its own shelf takes it (the first one the probe meets).

Run: python3 tests/christmas_classroom/make_playthrough.py  (writes tests/christmas_classroom/playthrough.qbs)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from playthrough import Script, add, path, sub  # noqa: E402

s = Script()
RUB_MOVES = 50


def down(p):
    s.line("down %s %s" % (s.fmt(s.w(p[0])), s.fmt(p[1])))


def move(p):
    s.line("move %s %s" % (s.fmt(s.w(p[0])), s.fmt(p[1])))


def up(p):
    s.line("up %s %s" % (s.fmt(s.w(p[0])), s.fmt(p[1])))


def moves_along(points, step=15):
    """Moves through the points, none longer than `step`."""
    for a, b in zip(points, points[1:]):
        n = max(1, math.ceil(math.dist(a, b) / step))
        for p in path(a, b, n):
            move(p)


def rub(grip, pieces, finger_from_piece):
    """Picks the tool at `grip` and rubs each piece away."""
    down(grip)
    for p in pieces:
        f = add(p, finger_from_piece)
        for i in range(RUB_MOVES):
            move(add(f, (i % 2, 0)))
    up((500, 400))


# --- the room's tables -----------------------------------------------------------------------------
DUST = [(542, 491), (755, 490), (306, 132), (689, 202), (870, 324), (437, 270), (781, 253), (505, 337),
        (109, 253), (293, 344)]
TOYS = [(766, 322), (566, 344), (44, 295), (210, 259), (77, 516), (642, 436), (958, 271), (222, 106)]
MARKS = [(434, 416), (262, 565), (283, 480), (219, 485), (313, 564), (219, 570), (343, 484), (369, 564)]
WALL = [(504, 265), (76, 582), (504, 169), (851, 240), (123, 170), (814, 580), (941, 460), (892, 142),
        (827, 318), (217, 313)]
PUDDLES = [(159, 85), (496, 85), (785, 85)]
WEBS = [(434, 641), (106, 420), (909, 660), (236, 653)]
FLOOR = [(297, 155), (421, 110), (491, 184), (701, 197), (707, 126), (295, 103), (652, 248)]
BOARD, NUMBER_BOARD, CUPBOARD = (608, 566), (284, 650), (26, 461)

# --- the popups' tables ----------------------------------------------------------------------------
DUSTER_HOME = (510, 198)
CHALK_1 = (245, 200)
DONE = (925, 690)
OUTLINES = [(334, 529), (425, 532), (519, 535), (625, 533), (726, 533), (336, 397), (433, 400), (542, 401),
            (638, 400), (734, 404)]
PANEL = [(272, 199), (391, 200), (515, 203), (649, 200), (773, 202)]
ITEM = (803, 269)


def room_play():
    s.line("# The fade ends 1.0 s after the room was made; the bin slid in by 0.2 s. Each dust object rides 60")
    s.line("# above the finger; its box meets the bin's (946, 124) from the finger at (946, 64).")
    s.wait(1.0)
    for i, p in enumerate(DUST):
        s.drag_steps(p, (946, 64), 10)
        if i == 0:
            s.expect("sound general_click.mp3")
            s.expect("global isBannerHide true")
    s.line("# The toys ride 80 above the finger; a toy's box must hold its own mark's point.")
    for t, m in zip(TOYS, MARKS):
        s.drag_steps(t, sub(m, (0, 80)), 10)
    s.line("# The spray comes 2 s after both steps are done.")
    s.wait(2.5)
    s.shot("christmas_classroom_tidy")
    s.line("# Water spray: its probe rides (-30, 110) from the finger, over each wall stain.")
    rub((945, 180), WALL, (30, -110))
    s.expect("sound Mouth Spray.mp3")
    s.wait(0.5)
    s.line("# Water mop, at (920, 300): its probe rides (20, -160) from the finger.")
    rub((930, 300), PUDDLES, (-20, 160))
    s.expect("sound WaterClean.mp3")
    s.wait(0.5)
    s.line("# Cobweb brush, at (945, 150), anchored (0.2, 0): its own box is the contact.")
    rub((960, 180), WEBS, (-19, -32))
    s.expect("sound Web_Clean.mp3")
    s.line("# The benches fold away; the floor brush comes to (930, 300): its probe rides (-20, -200).")
    s.wait(0.6)
    rub((920, 300), FLOOR, (20, 200))
    s.expect("sound living_room_brush_sweep.mp3")
    s.wait(0.6)
    s.shot("christmas_classroom_clean")


def chalkboard_play():
    s.line()
    s.line("# The board opens the chalkboard popup.")
    s.tap(BOARD)
    s.wait(0.1)
    s.expect("scene Chrm_BoardDrawing")
    s.line("# The duster is home at 2.0 s. Its probe (181 wide) lands 39 above the finger after each pair of")
    s.line("# moves: columns 1-3, then 10-12, then the middle six end the wipe at the 100th cell.")
    s.wait(2.1)
    down(DUSTER_HOME)
    for f in [(270, 388), (750, 388), (512, 388)]:
        move(f)
        move(sub(f, (0, 10)))
    up((512, 378))
    s.expect("sound sponge.ogg")
    s.line("# The chalks drop in by 2.8 s; chalk 1 draws a line across the board and lights Done.")
    s.wait(3.0)
    down(CHALK_1)
    moves_along([CHALK_1, (300, 300), (720, 300), (720, 420), (300, 420)], 20)
    up((300, 420))
    s.expect("sound pencil_color.ogg")
    s.tap(DONE)
    s.expect("file ScreenShot2.png")
    s.expect("file Torvik_1.png")
    s.expect("file ScreenSort1.png")
    s.line("# The popup pops 2.0 s after Done; the room shows the drawing and arms the number board 1 s later.")
    s.wait(2.1)
    s.expect("scene ChristmasClassRoom")
    s.wait(1.1)
    s.shot("christmas_classroom_board")


def number_board_play():
    s.line()
    s.line("# The number board: pieces 0-4 grow in from 1.0 to 2.1 s; each is dragged until the probe at the")
    s.line("# finger meets its own outline. Five placements bring pieces 5-9 onto the same places.")
    s.tap(NUMBER_BOARD)
    s.wait(0.1)
    s.expect("scene ChristmasNumberView")
    s.wait(2.2)
    for n in range(10):
        s.drag_steps(PANEL[n % 5], OUTLINES[n], 12)
        if n == 4:
            s.wait(2.2)
    s.expect("sound tool_particle.mp3")
    s.line("# It pops 0.5 s after the tenth; the cupboard is armed 1 s later.")
    s.wait(0.6)
    s.expect("scene ChristmasClassRoom")
    s.wait(1.1)


def cupboard_play():
    s.line()
    s.line("# The cupboard: each item comes at 1.0 s after the last placement; the probe rides 50 above the")
    s.line("# finger, which carries it over the gaps of shelf 3, then 2, then 1.")
    s.tap(CUPBOARD)
    s.wait(0.1)
    s.expect("scene ChristmasKabot")
    s.wait(1.3)
    route = [ITEM, (397, 188), (495, 188), (597, 305), (647, 305), (546, 430), (597, 430)]
    for i in range(7):
        down(ITEM)
        moves_along(route, 15)
        up(route[-1])
        s.wait(1.3)
    s.expect("sound tool_particle.mp3")
    s.line("# It pops 1.0 s after the seventh (passed in the last wait); 1 s later the stage replaces the room.")
    s.wait(1.0)
    s.expect("scene Christmas_BedroomCleanDecoreView")
    s.expect("stack Christmas_BedroomCleanDecoreView")
    s.expect("global isFullAdShouldShow false")


def stage_play():
    s.line()
    s.line("# The bedroom stage: the categories rise 0.3 s after it opens. Each category tap brings its options")
    s.line("# 1.0 s later and rests the categories and the close button for 2 s; option 2 decorates the room;")
    s.line("# the close button brings the categories back (and rests them 2 s again).")
    s.wait(0.7)
    s.shot("christmas_classroom_stage")
    for k in range(1, 5):
        s.tap((170 + 200 * (k - 1), 56))
        s.wait(1.4)
        s.tap((320, 55))
        if k < 4:
            s.wait(0.7)
            s.tap((895, 128))
            s.wait(2.1)
    s.expect("sound ending particle.mp3")
    s.line("# The fourth category's option completes the level: the popup's buttons are full size by 2 s.")
    s.wait(2.0)
    s.shot("christmas_classroom_complete")
    s.line("# Next on the level-complete popup (on the overlay, in the squeezed stage) opens the science lab.")
    s.line("tap 655.2 288")
    s.wait(1.2)
    s.expect("scene ChristmasScienceView")
    s.expect("global _whichLevel 4")


s.line("# Generated by make_playthrough.py: edit that script, not this file.")
s.line("# The Christmas classroom from the Christmas map to the level-complete popup, every step with real")
s.line("# touches; it passes without an asset folder (64 x 64 placeholders) and with the stand-in pictures.")
s.line("# Layer points (x, y) show at (512 + (x - 512) * 0.8, y).")
s.line()
s.line("# Title -> Play -> Next -> card 2 -> the Christmas map -> hot spot 3, the classroom.")
s.wait(3.6)
s.line("tap 460.8 310")
s.wait(1.7)
s.line("tap 871.2 402")
s.wait(1.05)
s.line("tap 512 384")
s.wait(1.9)
s.expect("scene Christmas_MapLevel")
s.line("tap 557.6 316")
s.wait(1.0)
s.expect("scene ChristmasClassRoom")
s.expect("global _whichLevel 3")
s.expect("global how_open 2")
s.expect("global isFullAdShouldShow true")
room_play()
chalkboard_play()
number_board_play()
cupboard_play()
stage_play()
s.write(HERE)
