#!/usr/bin/env python3
"""Writes playthrough.qbs: the garden played from the school map through the slide popup and the whole
pond chain (pond, tiles, inlet pipe, pipe jigsaw) to the level-complete popup and Next into the bus;
and the popups opened directly (popup_slide.qbs, popup_pond.qbs, popup_tiles.qbs, popup_pipe.qbs).

Every step is played with real touches: drags for the litter, the floating objects, the new tiles and
the jigsaw's thumbs; down / move / up runs for the room's tools, the slide popup's tools, the net, the
sponges, the tile hammer, the plaster and the glue; taps for the map, the crack, the wheel, the swing,
the bench and Next. The room and its popups are squeezed (0.8 across about x 512), and so are the two
layers inside the pond popup; the Script maps layer points. Without an asset folder every picture is a
64 x 64 placeholder, and the stand-in folder keeps that size for everything a touch is tested against.

The erasing is simulated here: each move puts the tool's contact box on the first probe not counted
yet and counts, in the screen's order, every probe the box meets (a 64-unit probe meets a 96-unit box
whose centre lies within 80 on each axis, a 128-unit box within 96), until the step's threshold. The
pipe jigsaw's queue is shuffled by the clock, so the top thumb is tried on every target in turn.

Run: python3 tests/garden/make_playthrough.py  (writes the .qbs files next to this script)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from playthrough import Script, add, sub, within  # noqa: E402

s = Script()


def rub(finger, moves):
    """`moves` moves at the finger, one unit to and fro."""
    for i in range(moves):
        s.move(add(finger, (i % 2, 0)))


def wipe(grip, probes, offset, reach, threshold):
    """Down on the tool, moves that put its contact box (offset from the finger) on each probe not
    counted yet, counting every probe within `reach`, until `threshold`; then up."""
    counted = [False] * len(probes)
    n = 0
    s.down(grip)
    finger = grip
    while n < threshold:
        i = counted.index(False)
        finger = sub(probes[i], offset)
        s.move(finger)
        contact = add(finger, offset)
        for j, p in enumerate(probes):
            if n >= threshold:
                break
            if not counted[j] and within(p, contact, reach):
                counted[j] = True
                n += 1
    s.up(finger)


# --- the slide popup -----------------------------------------------------------------------------
# The panel layer rests 130 left (i5Width): a tool at panel point p is at popup point p - (130, 0).
SLIDE_TOOLS = {1: (66, 615), 2: (64, 459), 3: (54, 333), 4: (62, 191)}


def slide_play():
    """Slide_View from its opening to the pop after the fourth tool."""
    s.line("# The tools wobble once after 0.4 n s and are free at 0.8 n + 1 s (the spray at 4.2 s).")
    s.wait(1.9)
    s.line("# The cobweb cleaner: its box (39 left, 4 below to 95 above the finger) on part 2's 20 x 30 box;")
    s.line("# 51 moves at -5 clear the cobweb, and the popup ends the touch itself.")
    s.down(SLIDE_TOOLS[1])
    rub((680, 400), 52)
    s.up((680, 400))
    s.expect("sound Web_Clean.ogg")
    s.wait(0.8)
    s.line("# The hammer: its lower-left corner 25 above the finger, the 64 x 64 box around it on part 3.")
    s.down(SLIDE_TOOLS[2])
    s.move((515, 328))
    s.up((515, 328))
    s.wait(0.5)
    s.expect("sound Hammer 1.ogg")
    s.line("# The scratch remover: its probe 15 right of and above the finger, on each scratch's 80 x 80 box.")
    s.down(SLIDE_TOOLS[3])
    rub((649, 462), 52)
    rub((716, 340), 52)
    s.up((716, 340))
    s.expect("sound Scratch Remove.ogg")
    s.wait(0.5)
    s.line("# The spray: its probe (50, 100) from the finger, on each patch's 5 x 5 centre box; 17 moves each.")
    s.down(SLIDE_TOOLS[4])
    for finger in [(394, 326), (568, 285), (716, 195)]:
        rub(finger, 18)
    s.up((716, 195))
    s.expect("sound cleaningSpray.ogg")
    s.line("# All four grey: the final burst, and the pop 0.3 s after the last tool is home.")
    s.wait(0.6)
    s.expect("sound cheer sound.ogg")


# --- the pond chain ------------------------------------------------------------------------------
POND_OBJECTS = [(509, 368), (614, 247), (434, 251), (621, 310), (643, 374), (538, 276)]
NET_ITEMS = [(333, 379), (331, 225), (393, 322), (525, 213), (440, 188), (702, 328), (452, 384), (560, 327),
             (665, 211), (337, 289)]
POND_PROBES = [(280 + 40 * i, 122 + 40 * j) for i in range(1, 12) for j in range(1, 8)]
TILES = [(373, 390), (475, 374), (602, 377)]
NEW_TILE_HOMES = [(371, 496), (496, 473), (649, 475)]
WALL_PROBES = [(355, 413), (333, 396), (382, 409), (357, 386), (382, 378), (408, 400), (409, 373), (435, 392),
               (434, 365), (462, 362), (457, 388), (480, 388), (488, 363), (506, 384), (511, 360), (533, 382),
               (540, 356), (556, 387), (569, 359), (581, 385), (591, 362), (608, 391), (616, 365), (634, 394),
               (639, 367), (647, 380)]
PIPE_TARGETS = [(485, 333), (606, 211), (753, 328), (621, 565), (716, 475)]
BIN_FINGER = (100, 160)  # a thing held 80 above it meets the bin's mouth (67, 223, 70, 40)


def pond_play():
    """The pond popup from its opening to the hand-over to the tile layer."""
    s.line("# The bin comes in from 1.0 s to 1.5 s; nothing is taken while it moves.")
    s.wait(1.6)
    s.line("# The six floating objects, held 80 above the finger, into the bin's mouth.")
    for p in POND_OBJECTS:
        s.drag(p, BIN_FINGER, 0.2)
        s.wait(0.55)
    s.expect("sound Trash_Object.ogg")
    s.line("# The bin leaves after 1.0 s, the net is in 2.5 s after the sixth throw.")
    s.wait(2.6)
    s.line("# The net at the finger, its contact dot 160 left of it: one move over each floating item.")
    s.down((940, 268))
    for p in NET_ITEMS:
        s.move(add(p, (160, 0)))
    s.up((860, 290))
    s.expect("sound Puzzle Put.ogg")
    s.line("# The water drains; the sponge is in 4.0 s after the tenth scoop.")
    s.wait(4.2)
    s.line("# The sponge 80 above the finger: 65 of the 77 probes end the phase.")
    wipe((872, 232), POND_PROBES, (0, 80), 80, 65)
    s.expect("sound sponge.ogg")
    s.line("# The tile layer comes 2.0 s later, over the pond popup.")
    s.wait(2.1)


def tiles_play():
    """The tile layer from its opening to the inlet pipe layer."""
    s.line("# The hammer slides in from 1.0 s to 1.5 s. Its head, 110 left of and 25 below the finger, on each")
    s.line("# tile; each strike freezes input for 1.04 s and sends the hammer home.")
    s.wait(1.6)
    for t in TILES:
        s.down((594, 227))
        s.move(add(t, (110, 25)))
        s.up(add(t, (110, 25)))
        s.wait(1.15)
    s.expect("sound Hammer 1.ogg")
    s.line("# The plaster tool is in 1.8 s after the third strike's end: its contact 68 left of and 85 below.")
    s.wait(2.0)
    wipe((620, 263), WALL_PROBES, (-68, -85), 96, 26)
    s.expect("sound sponge.ogg")
    s.line("# The glue tool is in 1.0 s later: its contact 60 right of and 103 above the finger.")
    s.wait(1.2)
    wipe((560, 225), WALL_PROBES, (60, 103), 96, 26)
    s.line("# The new tiles are home by 1.7 s; each rides 70 above the finger and is tested 30 above the lift.")
    s.wait(1.8)
    for home, t in zip(NEW_TILE_HOMES, TILES):
        s.drag(home, sub(t, (0, 30)), 0.3)
        s.wait(0.3)
    s.expect("sound Puzzle Put.ogg")
    s.line("# The inlet pipe layer comes 2.0 s after the third tile.")
    s.wait(2.1)


def pipe_play():
    """The pipe jigsaw from its opening to its last drag."""
    s.line("# The thumbs are in by 2.4 s. The queue is shuffled, so the top thumb is tried on each target in")
    s.line("# turn: its own target takes it (the queue moves up), another is a miss that flies back and blocks")
    s.line("# picking for 0.5 s. Each thumb rides 80 above the finger. Five rounds place all five.")
    s.wait(2.5)
    for rnd in range(5):
        for t in PIPE_TARGETS:
            s.drag_steps((203, 531), sub(t, (0, 80)), 12)
            s.wait(0.6)


def pipe_layer_end():
    s.line("# 0.1 s after the jigsaw's pop the crack is gone and the wheel is armed; its tap fills the pond and")
    s.line("# pops the pond popup's scene 8.0 s later.")
    s.tap((510, 524))
    s.wait(1.2)
    s.expect("sound warer_fill.ogg")


# --- the room ------------------------------------------------------------------------------------
TRASH = [(786, 262), (747, 223), (854, 301), (714, 380), (241, 227), (192, 553), (237, 138), (649, 196), (608, 125),
         (295, 293), (665, 268), (800, 519), (970, 514), (517, 320), (376, 337), (542, 294), (506, 368)]
SPOTS = [(857, 374), (441, 299), (571, 317), (430, 197), (781, 443), (868, 437)]
GARDEN_PROBES = [(300 + 40 * i, 380 + 30 * j) for i in range(1, 10) for j in range(1, 6)]
# The panel rests 130 left (i5Width): the thumbs stand at x 0.
THUMBS = {1: (0, 615), 2: (0, 467), 3: (0, 330), 4: (0, 191)}

s.line("# Generated by make_playthrough.py: edit that script, not this file.")
s.line("# The garden from the school map through the slide popup and the pond chain to the level-complete")
s.line("# popup and on to the bus, every step with real touches; it passes without an asset folder and with")
s.line("# its stand-in pictures.")
s.line()
s.line("# Title -> Play -> card 1 -> the school map -> the garden (hot spot 10 at (301, 674)).")
s.wait(3.6)
s.line("tap 460.8 310")
s.wait(1.7)
s.expect("scene LevelSelection")
s.line("tap 512 384")
s.wait(1.9)
s.expect("scene level_Screen")
s.tap((301, 674))
s.expect("global whichLevel 10")
s.wait(1.0)
s.expect("scene ground_garden_cleaning")
s.expect("global _whichLevel 10")
s.expect("global how_open 2")
s.expect("global isFullAdShouldShow true")
s.line("# The fade into the room ends 1.0 s later.")
s.wait(1.2)
s.shot("garden_open")

s.line()
s.line("# The seventeen pieces in order, each held 80 above the finger, into the bin's mouth.")
for p in TRASH:
    s.drag(p, BIN_FINGER, 0.2)
    s.wait(0.35)
s.expect("sound Trash_Object.ogg")
s.line("# The bin leaves after 1.0 s; the panel is in 2.4 s after the last throw.")
s.wait(2.6)
s.shot("garden_panel")

s.line()
s.line("# The towel, 60 above the finger: 49 moves on each spot (its 30 x 30 square from the centre).")
s.down(THUMBS[1])
for spot in SPOTS:
    rub(sub(spot, (0, 60)), 50)
s.up((500, 300))
s.expect("sound towel RUB.ogg")
s.line("# For 1 s after a tool goes home every touch is ignored.")
s.wait(1.2)

s.line()
s.line("# The hammer's head (150, 130) from its corner meets the crack zone on the first move; the slide")
s.line("# popup comes 1.54 s later.")
s.down(THUMBS[2])
s.move((100, 300))
s.up((100, 300))
s.wait(1.7)
s.expect("sound Hammer 1.ogg")
s.expect("scene Slide_View")
s.expect("global how_open 2")
s.expect("global isFullAdShouldShow false")
slide_play()
s.expect("scene ground_garden_cleaning")
s.line("# The report-back 0.1 s later sends the hammer home and unlocks the pond tool.")
s.wait(1.2)
s.shot("garden_slide_done")

s.line()
s.line("# The pond tool's probe (-68, -85) from the finger, twice the dot, meets the pond.")
s.down(THUMBS[3])
s.move((967, 253))
s.up((967, 253))
s.wait(0.6)
s.expect("scene ground_garden_pond_clean")
s.expect("global how_open 0")
pond_play()
s.shot("garden_pond_tiles")
tiles_play()
s.line("# The cracked pipe pushes the pipe jigsaw (its layer has grown in 0.5 s).")
s.wait(0.5)
s.tap((594, 451))
s.wait(0.1)
s.expect("scene ground_water_pipe_puzzle")
pipe_play()
s.line("# The jigsaw pops 2.0 s after its fifth piece (at the latest the last drag).")
s.wait(2.2)
s.expect("scene ground_garden_pond_clean")
pipe_layer_end()
s.wait(7.0)
s.expect("scene ground_garden_cleaning")
s.line("# The report-back shows the clean water and unlocks the sponge.")
s.wait(1.2)
s.shot("garden_pond_done")

s.line()
s.line("# The sponge 40 above the finger: the 42nd of the 45 probes ends the step; then the panel leaves and")
s.line("# the swing is armed.")
wipe(THUMBS[4], GARDEN_PROBES, (0, 40), 80, 42)
s.expect("sound sponge.ogg")
s.wait(1.2)
s.line("# The swing, then the tilted bench: the level is complete.")
s.tap((915, 522))
s.expect("sound tap button.ogg")
s.wait(0.3)
s.tap((157, 148))
s.expect("sound ending particle.ogg")
s.line("# The level-complete popup's buttons have grown by 1.9 s.")
s.wait(2.0)
s.shot("garden_complete")
s.line("# Next on the level-complete popup (on the room's overlay, squeezed with the room) opens the bus.")
s.tap((691, 288))
s.wait(1.2)
s.expect("scene bus_cleanview")
s.expect("global _whichLevel 11")
s.write(HERE)

# --- the popups opened directly ------------------------------------------------------------------
POPUPS = [
    ("popup_slide.qbs", "Slide_View", "The slide popup: the four tools in turn; opened directly its pop is refused.",
     slide_play, ["wait 0.5", "expect scene Slide_View"], 0.8),
    ("popup_pond.qbs", "ground_garden_pond_clean", "The pond popup: the objects, the net and the sponge, then the"
     " tile layer over it.", pond_play, ["expect sound Panel Entry.ogg"], 0.8),
    ("popup_tiles.qbs", "ground_water_titles_repairing", "The tile layer alone (not squeezed: it leaves that to the"
     " pond popup): the hammer, the plaster, the glue and the new tiles, then the inlet pipe layer over it.",
     tiles_play, ["expect sound Panel Entry.ogg"], 1.0),
    ("popup_pipe.qbs", "ground_water_pipe_puzzle", "The pipe jigsaw: every target tried with the top thumb until"
     " all five sit; opened directly it is the only scene, so its closing pop is refused and it stays.",
     pipe_play, ["expect sound Puzzle Put.ogg", "wait 2.2", "expect scene ground_water_pipe_puzzle"], 0.8),
]
for name, cls, about, play, tail, squeeze in POPUPS:
    s = Script(squeeze=squeeze)
    s.line("# start: %s" % cls)
    s.line("# Generated by make_playthrough.py: edit that script, not this file.")
    s.line("# " + about)
    s.wait(0.2)
    s.expect("scene %s" % cls)
    play()
    for line in tail:
        s.line(line)
    s.write(HERE, name)
