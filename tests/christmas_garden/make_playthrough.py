#!/usr/bin/env python3
"""Writes playthrough.qbs: the Christmas garden played from the Christmas map through its four popups
to the level-complete popup and Next into the Christmas classroom; and one script per popup opened
directly (popup_*.qbs).

Every step is played with real touches: drags for the dust, the screw tray, the hammer, the glue, the
jug and the panel items, down / move / up runs for the brush and the pump handle, taps for the map,
the openers, the dressing popups' buttons and Next. The room and its popups are squeezed (0.8 across
about x 512); the Script maps layer points. Without an asset folder every picture is a 64 x 64
placeholder, and the stand-in folder keeps that size for everything a touch or a box test meets.

Run: python3 tests/christmas_garden/make_playthrough.py  (writes the scripts next to this file)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from playthrough import Script, add, popup_scripts, sub, to_christmas_map  # noqa: E402

s = Script()


# --- the dressing popups ---------------------------------------------------------------------------

SLOTS = [None, (265, 200), (395, 200), (523, 200), (656, 200), (793, 200)]
CLOSE = (820, 300)  # inside the close button grown to 1.5 from its foot at (820, 276)
DONE = (925, 690)


def dressing_play(buttons, choices, globals_):
    """Each category opened, one item chosen, the row brought back; then the lit done button."""
    s.line("# The row grows in from 1.0 s (button c waits 0.2 c s). A category tap brings its items in (item")
    s.line("# j waits 0.25 j s) and blocks touches for 1.0 s; the close button brings the row back (button c")
    s.line("# waits 0.25 c s after the close's 0.4 s pulse).")
    s.wait(2.5)
    for c, (button, item) in enumerate(zip(buttons, choices), start=1):
        s.tap(button)
        s.wait(1.5)
        s.tap(SLOTS[item])
        s.expect("global %s %d" % (globals_[c - 1], item))
        s.wait(0.45)
        if c < len(buttons):
            s.tap(CLOSE)
            s.wait(2.0)
    s.line("# Every category has had a choice: done is lit and pops the popup 0.4 s after its tap.")
    s.tap(DONE)
    s.expect("sound tap button.mp3")


SNOWMAN_BUTTONS = [(246, 200), (353, 200), (464, 200), (576, 200), (689, 200), (802, 200)]
SNOWMAN_CHOICES = [2, 3, 4, 5, 1, 2]
SNOWMAN_GLOBALS = ["whichSnowManHand", "whichSnowManHat", "whichSnowManEye", "whichSnowManNose",
                   "whichSnowManLips", "whichSnowManWeijin"]
TREE_BUTTONS = [(293, 199), (438, 199), (601, 199), (749, 199)]
TREE_CHOICES = [3, 5, 2, 4]
TREE_GLOBALS = ["whichTreeDecoRibbon", "whichTreeDecoStar", "whichTreeDecoXtras", "whichTreeDecoBall"]


def snowman_play():
    dressing_play(SNOWMAN_BUTTONS, SNOWMAN_CHOICES, SNOWMAN_GLOBALS)


def tree_play():
    dressing_play(TREE_BUTTONS, TREE_CHOICES, TREE_GLOBALS)


# --- the bench repair ------------------------------------------------------------------------------

TOOL_HOME = (844, 462)      # the screw tray and the hammer
HAMMER_GRIP = (844, 490)    # the hammer's foot is its anchor: its box reaches 64 up from it
BOTTLE_HOME = (874, 377)    # the glue bottle and the brush
CRACK = (362, 373)
PATCHES = [(678, 440), (585, 580), (448, 444)]
BRUSH_PROBE = (70, -165)    # the drop target rides this far from the finger while the brush paints


def bench_play():
    s.line("# The hanging plank: one tap lifts it and brings the screw tray in 0.5 s.")
    s.wait(0.2)
    s.tap((695, 510))
    s.expect("sound tap button.mp3")
    s.wait(0.6)
    for n, (hole, screw_foot, strike) in enumerate([((322, 520), (338, 470), (420, 380)),
                                                    ((320, 490), (338, 440), (420, 360))], start=1):
        s.line("# Screw %d: the tray, 60 above the finger, onto the drop target at %s; the hammer comes in." % (n, hole))
        s.drag_steps(TOOL_HOME, sub(hole, (0, 60)), 12)
        s.wait(0.6)
        s.line("# The hammer snaps onto the showing screw as soon as its box meets it; 1.0 s of guard.")
        s.drag_steps(HAMMER_GRIP, screw_foot, 12)
        s.wait(1.1)
        s.line("# Three blows (each moves the hammer 10 left and guards 1.5 s): frames 2, 3, 4.")
        for _ in range(3):
            s.tap(strike)
            s.wait(1.6)
        s.expect("sound HammerTap.mp3")
        s.wait(0.6)
    s.line("# Both screws in: the hammer, let go where its box meets the target at (364, 374), stays there.")
    s.down(HAMMER_GRIP)
    s.move((364, 340))
    s.up((364, 340))
    s.wait(1.1)
    s.line("# Two blows on the wood: the first lifts the hammer to (520, 398); then the glue comes in.")
    s.tap((364, 372))
    s.wait(1.6)
    s.tap((520, 420))
    s.wait(1.6)
    s.line("# The glue, 20 above the finger, onto the crack; the glue fills it and the brush comes in.")
    s.drag_steps(BOTTLE_HOME, sub(CRACK, (0, 20)), 12)
    s.wait(2.0)
    s.expect("sound Glue_Drop.mp3")
    s.line("# The brush: 22 moves a piece clear it (-10 a move, clear at 39 or less). Patch 2, patch 1, then")
    s.line("# the crack, whose moves also reach patch 3; 1.0 s after the fourth piece the popup pops.")
    s.down(BOTTLE_HOME)
    for piece in [PATCHES[1], PATCHES[0], CRACK]:
        finger = sub(piece, BRUSH_PROBE)
        for i in range(22):
            s.move(add(finger, (i % 2, 0)))
    s.up((500, 400))
    s.expect("sound cream put.mp3")


def ball_play():
    s.line("# The pump handle held: a tick every 0.5 s, the ball grows every third; nine ticks fill it.")
    s.wait(0.2)
    s.down((323, 320))
    s.wait(1.0)
    s.expect("sound Air Pump.ogg")
    s.wait(4.3)
    s.up((323, 320))
    s.expect("sound tool_particle.mp3")


# --- the play-through ------------------------------------------------------------------------------

s.line("# Generated by make_playthrough.py: edit that script, not this file.")
s.line("# The Christmas garden from the Christmas map to the level-complete popup and on to the Christmas")
s.line("# classroom, every step with real touches; it passes without an asset folder and with its")
s.line("# stand-in pictures.")
s.line()
s.line("# Title -> Play -> Next -> card 2 -> the Christmas map -> the garden (hot spot 2 at (178, 324)).")
to_christmas_map(s)
s.tap((178, 324))
s.expect("global whichLevel 2")
s.wait(1.0)
s.expect("scene Christmas_GardenView")
s.expect("global how_open 2")
s.expect("global isFullAdShouldShow true")
s.shot("christmas_garden_open")

DUST = [(871, 490), (874, 421), (400, 247), (299, 464), (489, 538), (657, 426), (103, 462), (743, 378),
        (423, 431), (926, 170), (657, 241), (874, 344), (175, 270), (514, 382), (347, 360), (31, 366),
        (809, 623), (521, 476), (771, 480), (283, 181), (674, 180), (524, 284), (603, 546), (869, 211),
        (503, 179), (788, 282), (213, 398)]
BIN_FINGER = (92, 107)  # a dust object held 60 above it lies on the bin at (92, 167)
s.line()
s.line("# The dust: touches reach the room once the map's 1.0 s fade has ended; 27 objects, each held 60")
s.line("# above the finger, dropped on the bin. A second after the 27th the bin leaves and the snowman is")
s.line("# armed.")
s.wait(1.1)
for home in DUST:
    s.drag_steps(home, BIN_FINGER, 12)
    s.expect("sound general_click.mp3")
s.wait(1.6)
s.shot("christmas_garden_litter_done")

s.line()
s.line("# The snowman opens its dressing popup.")
s.tap((831, 550))
s.wait(0.2)
s.expect("scene Christmas_SnowManDecoreView")
s.expect("global isFullAdShouldShow false")
snowman_play()
s.wait(0.5)
s.expect("scene Christmas_GardenView")
s.line("# 1.0 s after the pop the snowman wears the choices and the bench is armed.")
s.wait(1.1)
s.shot("christmas_garden_snowman")

s.line()
s.line("# The bench opens its repair popup (and shows repaired at once, under it).")
s.tap((526, 545))
s.wait(0.2)
s.expect("scene Christmas_BenchRepair")
bench_play()
s.wait(1.2)
s.expect("scene Christmas_GardenView")
s.wait(1.1)

s.line()
s.line("# The volleyball opens the pump popup, which pops itself 2.0 s after the ball is full.")
s.tap((400, 242))
s.wait(0.2)
s.expect("scene Christmas_BallAirFillView")
ball_play()
s.wait(2.2)
s.expect("scene Christmas_GardenView")
s.wait(1.1)

s.line()
s.line("# The tree opens its decorating popup.")
s.tap((278, 596))
s.wait(0.2)
s.expect("scene Christmas_TreePopupView")
tree_play()
s.wait(0.5)
s.expect("scene Christmas_GardenView")
s.line("# 1.0 s after the pop the tree is decorated and the jug comes in to (150, 200) in 1.0 s.")
s.wait(2.2)
s.shot("christmas_garden_tree")

PLANTS = [((707, 540), 3.0), ((947, 544), 3.0), ((922, 236), 2.0), ((707, 185), 2.0)]
s.line()
s.line("# The jug held: its spout rides 100 right of the finger. One plant grows a 0.5 s tick: A and B")
s.line("# in five ticks, C and D in three. The fourth plant ends the watering under the finger and the")
s.line("# decoration panel enters.")
s.down((150, 200))
s.expect("sound Shower.ogg")
for plant, seconds in PLANTS:
    s.move(sub(plant, (100, 0)))
    s.wait(seconds)
s.up((607, 185))
s.expect("host hideBanner")
s.expect("global isBannerHide true")

ITEMS = [((215, 89), (71, 330)), ((537, 106), (469, 300)), ((839, 56), (133, 150))]
s.line()
s.line("# The panel items are in 2.0 s after the panel; each onto its own shadow (the item probe, three")
s.line("# times its size, rides with the finger). The third completes the level.")
s.wait(2.2)
for home, shadow in ITEMS:
    s.drag_steps(home, shadow, 12)
    s.expect("sound Panel Entry.ogg")
    s.wait(0.6)
s.line("# The level-complete popup's buttons have grown by 1.9 s.")
s.wait(1.5)
s.shot("christmas_garden_complete")
s.line("# Next on the level-complete popup (on the overlay, in the squeezed room) opens the classroom.")
s.tap((691, 288))
s.wait(1.2)
s.expect("scene ChristmasClassRoom")
s.expect("global _whichLevel 3")
s.write(HERE)

# --- the popups opened directly --------------------------------------------------------------------

POPUPS = [
    ("popup_snowman.qbs", "Christmas_SnowManDecoreView", "The snowman dressing popup: six parts chosen, then done;"
     " opened directly its pop is refused and it stays.", snowman_play,
     ["wait 0.5", "expect scene Christmas_SnowManDecoreView"]),
    ("popup_tree.qbs", "Christmas_TreePopupView", "The tree decorating popup: four decorations chosen, then done;"
     " opened directly its pop is refused.", tree_play, ["wait 0.5", "expect scene Christmas_TreePopupView"]),
    ("popup_bench.qbs", "Christmas_BenchRepair", "The bench repair: plank, two screws, the wood, the glue and the"
     " paint; opened directly its pop is refused.", bench_play, ["wait 1.2", "expect scene Christmas_BenchRepair"]),
    ("popup_ball.qbs", "Christmas_BallAirFillView", "The ball pump: the handle held until the ball is full; opened"
     " directly its pop is refused.", ball_play, ["wait 2.2", "expect scene Christmas_BallAirFillView"]),
]


def use(script):
    global s
    s = script


popup_scripts(HERE, POPUPS, use)
