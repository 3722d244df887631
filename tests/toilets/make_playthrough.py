#!/usr/bin/env python3
"""Writes playthrough.qbs: the toilets played from the school map to the level-complete popup and Next
into the sports ground.

Every step is played with real touches: drags for the litter and the popups' pieces, down / move / up
runs for the room's three tools, taps for the map, the openers, the door and Next. The room and its
popups are squeezed (0.8 across about x 512); the Script maps layer points. Without an asset folder
every picture is a 64 x 64 placeholder, and the stand-in folder keeps that size for everything a touch
is tested against.

The rubbing needs no simulation: each piece gets 49 moves at the finger point that puts the tool's
contact probe on the piece (a fresh piece needs 49); moves on a cleared piece or after the step's last
piece change nothing.

Run: python3 tests/toilets/make_playthrough.py  (writes tests/toilets/playthrough.qbs)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from playthrough import Script, add, sub  # noqa: E402

s = Script()


def down(p):
    s.line("down %s %s" % (s.fmt(s.w(p[0])), s.fmt(p[1])))


def move(p):
    s.line("move %s %s" % (s.fmt(s.w(p[0])), s.fmt(p[1])))


def up(p):
    s.line("up %s %s" % (s.fmt(s.w(p[0])), s.fmt(p[1])))


def sink_play():
    """The sink popup from its opening to the pipe spot's tap."""
    s.line("# The spray slides home by 1.0 s. Held, its probe rides (-70, 154) from the finger: 21 hits on the")
    s.line("# dirt's contact square fade it to 150 and end the step.")
    s.wait(1.0)
    SPRAY_FINGER = (630, 474)
    down((865, 443))
    for i in range(24):
        move(add(SPRAY_FINGER, (i % 2, 0)))
    up(SPRAY_FINGER)
    s.expect("sound cleaningSpray.ogg")
    s.line("# The towel slides in 0.5 s later. It rides 60 above the finger: 30 hits on the dirt, then every")
    s.line("# drop (one per move; a drop's square reaches up and right from its centre).")
    s.wait(1.1)
    DROPS = [(486, 647), (525, 613), (557, 646), (593, 638), (575, 584), (533, 555), (479, 585), (631, 540),
             (413, 573), (414, 491), (479, 488), (559, 466), (632, 602), (621, 455), (455, 429), (529, 411),
             (438, 622)]
    down((858, 383))
    for i in range(32):
        move(add((550, 560), (i % 2, 0)))
    for d in DROPS:
        f = add(d, (15, 30 + 15 - 60))
        for i in range(3):
            move(add(f, (i % 2, 0)))
    up((500, 400))
    s.expect("sound towel RUB.ogg")
    s.line("# The glue tube slides in 0.5 s later; touching the crack starts its 3.3 s path.")
    s.wait(1.1)
    down((868, 379))
    move((504, 492))
    move((505, 492))
    up((505, 492))
    s.expect("sound cooking drop.ogg")
    s.wait(3.6)
    s.shot("toilets_sink_glued")
    s.line("# The spot under the basin opens the pipe jigsaw.")
    s.tap((517, 130))


def pipe_play():
    """The pipe jigsaw from its opening to its last drag."""
    PIECES = [(515, 363), (779, 400), (721, 240), (595, 482), (749, 530)]
    s.line()
    s.line("# The thumbs are in by 2.7 s. The queue is shuffled, so the top thumb is tried on each place in")
    s.line("# turn: its own place takes it (the queue moves up), another is a miss that flies back and blocks")
    s.line("# picking for 0.5 s. Each thumb rides 40 above the finger. Five rounds place all five; the scene")
    s.line("# pops 2.0 s after the fifth, and the drags left over fall on nothing armed.")
    s.wait(2.8)
    for rnd in range(5):
        for p in PIECES:
            s.drag_steps((211, 563), sub(p, (0, 40)), 12)
            s.wait(0.6)
    s.line("# Back in the sink popup: 0.2 s later the basin shows repaired, 2.0 s later it pops itself.")


def ladies_play():
    """The ladies' toilet from its opening to the roll in the bin."""
    GERM_SPOT = (458, 336)  # the middle of the leg from the first germ point to the second
    s.line("# The germs circle one triangle, one corner apart, 3.0 s a leg: tapping on and on at the middle of")
    s.line("# one leg meets each germ as it passes (germ 1 at 1.5 s, germ 3 at 4.5 s, germ 2 at 7.5 s); input")
    s.line("# rests for 1.0 s after each hit, and the taps in that time are lost.")
    for i in range(250):
        s.tap(GERM_SPOT)
    s.expect("sound germs_kill_2.ogg")
    s.line("# Tool 1 slides in 1.0 s after the third germ.")
    s.wait(1.6)
    s.line("# Tool 1 rides 30 above the finger: 50 moves a piece over dirt 2 and the three puddles.")
    WIPE = [(508, 407), (225, 240), (765, 222), (897, 346)]
    down((859, 517))
    for p in WIPE:
        for i in range(52):
            move(add(sub(p, (0, 30)), (i % 2, 0)))
    up((500, 400))
    s.expect("sound sponge.ogg")
    s.wait(1.1)
    s.line("# Tool 2, 60 above the finger, onto the bowl's square at (593, 441): the 4.3 s pour, input off.")
    down((862, 477))
    move((700, 420))
    move((608, 396))
    s.wait(4.5)
    up((608, 396))
    s.expect("sound Air out of ball.ogg")
    s.wait(1.1)
    s.line("# Tool 3: its probe (-15, -140) from the finger scrubs dirt 1 and the liquid in the same moves.")
    down((865, 482))
    for i in range(54):
        move(add((510, 552), (i % 2, 0)))
    up((500, 400))
    s.wait(1.1)
    s.line("# Tool 4, 60 below the finger, onto the square at (502, 520); then touched again it pumps once a")
    s.line("# second while the finger moves, five times.")
    down((876, 482))
    move((700, 560))
    move((527, 605))
    up((527, 605))
    s.expect("sound cooking drop.ogg")
    s.wait(0.3)
    down((502, 520))
    for i in range(60 * 6):
        move(add((502, 520), (i % 2, 0)))
    up((502, 520))
    s.expect("sound cream put in cup cake stand.ogg")
    s.line("# The dustbin is in 1.0 s after the fifth pump; the roll, 30 above the finger, into it.")
    s.wait(1.2)
    s.drag_steps((110, 512), (880, 510), 12)
    s.expect("sound Trash_Object.ogg")
    s.wait(0.4)


def chooser_play():
    """The chooser from its opening to the done tap."""
    s.line()
    s.line("# The strip slides to its left end in 1.0 s: thumbs 10, 9, 8 and 7 show from the left, thumb k at")
    s.line("# x 320 + 864 - 89 (k - 1). Thumb 8 tints the preview and lights the done sprite; the done sprite")
    s.line("# pops the chooser 2.0 s later, and 0.6 s after that the ladies' toilet pops itself.")
    s.wait(1.3)
    s.tap((320 + 864 - 89 * 7, 186))
    s.expect("global select_color 8")
    s.wait(0.3)
    s.tap((797, 667))


s.line("# Generated by make_playthrough.py: edit that script, not this file.")
s.line("# The toilets from the school map to the level-complete popup and on to the sports ground, every")
s.line("# step with real touches; it passes without an asset folder and with its stand-in pictures.")
s.line()
s.line("# Title -> Play -> card 1 -> the school map -> the toilets (hot spot 8 at (803, 564)).")
s.wait(3.6)
s.line("tap 460.8 310")
s.wait(1.7)
s.expect("scene LevelSelection")
s.line("tap 512 384")
s.wait(1.9)
s.expect("scene level_Screen")
s.tap((803, 564))
s.expect("global whichLevel 8")
s.wait(1.0)
s.expect("scene toilet_cleaning")
s.expect("global how_open 0")
s.expect("global isFullAdShouldShow true")
s.shot("toilets_open")

# --- litter ------------------------------------------------------------------------------------
TRASH = [(543, 219), (278, 240), (877, 452), (886, 258), (45, 208), (471, 198), (213, 188), (281, 156),
         (705, 251), (785, 266)]
BIN_FINGER = (956, 130)  # a piece held 80 above it meets the drop zone (921, 150, 70, 120)
s.line()
s.line("# Litter: the bin is in 1.5 s after the room opened; ten pieces, each held 80 above the finger,")
s.line("# dropped on the drop zone at the bin.")
s.wait(1.1)
for home in TRASH:
    s.drag_steps(home, BIN_FINGER, 12)
    s.expect("sound Trash_Object.ogg")
s.line("# A second after the tenth the bin leaves; tool 1 slides home 0.5 s later.")
s.wait(2.2)
s.shot("toilets_litter_done")

# --- tools -------------------------------------------------------------------------------------
WALL = [(417, 677), (423, 433), (129, 459), (117, 343), (341, 695), (511, 602), (499, 501), (329, 383),
        (130, 710), (465, 337), (330, 546), (597, 609), (608, 389), (754, 645), (955, 617), (807, 413)]
FLOOR = [(158, 245), (646, 156), (500, 130), (647, 241), (800, 141), (348, 138), (402, 264), (393, 223),
         (100, 144), (161, 232), (379, 239), (876, 255), (208, 156), (476, 158), (637, 143), (882, 133)]
WEBS = [(926, 698), (813, 403)]
# tool: (grip, pieces, the probe's offset from the finger, clip)
TOOLS = [
    ((925, 190), WALL, (-20, 150), "sponge.ogg"),
    ((890, 440), FLOOR, (-90, -270), "Web_Clean.ogg"),
    ((920, 225), WEBS, (40, 160), "net_dirt.ogg"),
]
MOVES = 49
s.line()
s.line("# Three tools, each gripped at home; a piece fades by 5 per move in which the tool's probe meets it:")
s.line("# 49 moves clear a fresh one. The last piece sends the tool away with input off for 0.2 s.")
for grip, pieces, offset, clip in TOOLS:
    down(grip)
    for p in pieces:
        f = sub(p, offset)
        for i in range(MOVES):
            move(add(f, (i % 2, 0)))
    s.wait(0.3)
    up((500, 400))
    s.expect("sound %s" % clip)
    s.line("# the next tool slides in 0.4 s after the step's end")
    s.wait(1.0)
s.shot("toilets_clean")

# --- the sink popup ----------------------------------------------------------------------------
s.line()
s.line("# The washbasin is armed: a tap opens the sink repair popup.")
s.tap((805, 493))
s.wait(0.2)
s.expect("scene toilet_sink_repairing")
s.expect("global how_open 1")
sink_play()
s.wait(0.2)
s.expect("scene toilet_pipe_jigsaw")

# --- the pipe jigsaw ---------------------------------------------------------------------------
pipe_play()
s.wait(2.5)
s.expect("scene toilet_cleaning")
s.wait(0.3)
s.shot("toilets_sink_done")

# --- the door and the ladies' toilet -----------------------------------------------------------
s.line()
s.line("# The door opens; 0.1 s later the ladies' toilet behind it opens its popup.")
s.tap((144, 507))
s.expect("sound tap button.ogg")
s.wait(0.3)
s.tap((168, 388))
s.wait(0.2)
s.expect("scene toliet_ladies_toilet")
s.expect("global how_open 0")
ladies_play()
s.expect("scene toilet_paper_color")
s.shot("toilets_ladies_done")

# --- the paper-colour chooser ------------------------------------------------------------------
chooser_play()
s.wait(2.2)
s.expect("scene toliet_ladies_toilet")
s.wait(0.8)
s.expect("scene toilet_cleaning")

# --- the end -----------------------------------------------------------------------------------
s.line()
s.line("# 0.1 s after the return the door is armed again; its tap closes it and completes the room.")
s.wait(0.3)
s.tap((144, 507))
s.wait(1.0)
s.expect("sound ending particle.ogg")
s.line("# The level-complete popup's buttons have grown by 1.9 s.")
s.wait(1.0)
s.shot("toilets_complete")
s.line("# Next on the level-complete popup (on the overlay, in the squeezed room) opens the sports ground.")
s.tap((691, 288))
s.wait(1.2)
s.expect("scene ground_cleaning")
s.expect("global _whichLevel 9")
s.write(HERE)

# --- the popups opened directly ----------------------------------------------------------------
POPUPS = [
    ("popup_sink.qbs", "toilet_sink_repairing", "The sink popup: spray, towel and glue, then the pipe spot opens the jigsaw.",
     sink_play, ["wait 0.2", "expect scene toilet_pipe_jigsaw"]),
    ("popup_pipe.qbs", "toilet_pipe_jigsaw", "The pipe jigsaw: every place tried with the top thumb until all five sit;"
     " opened directly it is the only scene, so its closing pop is refused and it stays.",
     pipe_play, ["expect sound Puzzle Put.ogg", "wait 2.2", "expect scene toilet_pipe_jigsaw"]),
    ("popup_ladies.qbs", "toliet_ladies_toilet", "The ladies' toilet: germs, four tools, the pump and the roll, which"
     " opens the chooser.", ladies_play, []),
    ("popup_chooser.qbs", "toilet_paper_color", "The paper-colour chooser: thumb 8, then the done sprite; opened directly"
     " its pop is refused.", chooser_play, ["wait 2.2", "expect scene toilet_paper_color"]),
]
for name, cls, about, play, tail in POPUPS:
    s = Script()
    s.line("# start: %s" % cls)
    s.line("# Generated by make_playthrough.py: edit that script, not this file.")
    s.line("# " + about)
    s.wait(0.2)
    s.expect("scene %s" % cls)
    play()
    for line in tail:
        s.line(line)
    s.write(HERE, name)

