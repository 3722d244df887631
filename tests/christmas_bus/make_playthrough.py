#!/usr/bin/env python3
"""Writes playthrough.qbs: the Christmas bus played from the Christmas map through the room, the tyre
repair and the decoration stage to the level-complete popup and Next into the Christmas garden; and
popup_tyre.qbs and stage_decoration.qbs, the tyre repair and the decoration stage opened directly.

Every step is played with real touches: drags for the litter, the three wash tools, the spray can,
the repair tool, the lamp part, the jack, the wrench, the tyre, the rim, the patch pack and the nuts;
holds for the pump; taps for the loose parts, the bonnet, the headlamp, the tyre, the jack's handle,
the wrench's turns, the tube, the bubbles, the patch, the decoration buttons and Next. Positions
are the layers' own points; the room, its popup and the stage are squeezed to 0.8 across about
x 512. Without an asset folder every picture is a 64 x 64 placeholder, which fixes every box below
(the stand-in pictures keep that size for everything a touch or a drop is tested against).

The shower and the spray can wait at x 1381 with their art reaching into the window from the right;
a 64-point placeholder there lies just off the window's right edge (window x about 1207), and the
script touches it there.

The wash follows the bus wash's own contact rules: each move aims the tool's contact at the lowest
spot it can still work (the sponge and the towel ride 60 above the finger, the shower's stream
stands at the finger + (-268, -125)), so every move works exactly one spot.

Run: python3 tests/christmas_bus/make_playthrough.py  (writes the scripts next to this one)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from playthrough import Script, add, sub, to_christmas_map  # noqa: E402

BUBBLES = [(356, 596), (431, 622), (518, 633), (587, 628), (360, 550), (445, 573), (536, 581), (620, 580),
           (369, 498), (454, 521), (532, 533), (612, 529), (376, 448), (466, 467), (555, 480), (361, 402),
           (330, 368), (453, 417), (412, 365), (493, 374), (544, 432), (578, 386), (646, 477), (648, 435),
           (664, 386), (275, 321), (366, 326), (451, 317), (533, 324), (616, 338), (272, 276), (361, 280),
           (329, 242), (428, 264), (413, 224), (507, 275), (491, 228), (476, 193), (550, 186), (566, 243),
           (600, 296), (685, 297), (657, 251), (632, 205), (708, 348), (774, 314), (752, 265), (702, 224),
           (781, 354), (769, 397), (778, 444), (782, 495), (695, 520), (679, 566), (712, 464), (718, 422),
           (749, 528), (708, 556), (640, 599)]
DROPS = [(334, 403), (382, 445), (338, 587), (390, 533), (412, 617), (478, 598), (549, 628), (603, 583),
         (519, 545), (466, 521), (440, 453), (522, 469), (569, 513), (614, 490), (622, 411), (563, 415),
         (494, 403), (425, 390), (370, 354), (302, 333), (263, 278), (297, 226), (339, 260), (378, 292),
         (392, 216), (452, 337), (444, 267), (474, 187), (524, 343), (524, 286), (532, 214), (593, 335),
         (592, 261), (639, 206), (649, 335), (669, 581), (725, 551), (772, 524), (812, 488), (808, 425),
         (772, 451), (688, 516), (669, 452), (727, 467), (685, 392), (741, 399), (786, 369), (786, 300),
         (720, 343), (688, 293), (643, 267), (750, 292), (714, 246), (310, 456), (638, 535), (681, 235),
         (566, 181), (747, 507), (558, 567)]
LITTER = [(824, 221), (34, 416), (200, 193), (540, 347), (172, 329), (430, 432), (907, 323), (989, 222)]
SCRATCHES = [(705, 280), (678, 625), (351, 424), (524, 344)]
TOOL_HOME = (889, 202)    # the sponge's, the towel's and the repair tool's
SHOWER_HOME = (1381, 162)  # the shower's and the spray can's
BIN_FINGER = (390, 100)   # a piece held 60 above it meets the dustbin at (390, 160)

# The tyre repair.
JACK_HOME, JACK_PLACED = (772, 199), (670, 285)
WRENCH_AT_NUT = (540, 460)  # inside the wrench's box at each of the four nuts while it loosens
RIM, ASIDE, PUMP_AREA, TUB, BUBBLE_TAP = (512, 430), (825, 284), (679, 361), (521, 445), (501, 294)
PATCH, TUBE_SIDE, NUT_DROP = (415, 394), (425, 417), (551, 377)
TRAY = [(825, 203), (829, 242), (772, 234), (770, 193)]
WRENCH_SPOTS = [(549, 452), (557, 452), (558, 431), (554, 418)]


def wrench_tightening_point(spot, turns):
    """The centre of the wrench's box at `spot` turned to -70 degrees (anchor (0.9, 0.2), 64 x 64),
    after `turns` tightening turns of 5 units to the left each. The engine turns positive angles
    clockwise: x' = cos a x + sin a y, y' = -sin a x + cos a y about the anchor."""
    a = math.radians(-70)
    xs, ys = [], []
    for x in (-0.9 * 64, 0.1 * 64):
        for y in (-0.2 * 64, 0.8 * 64):
            xs.append(math.cos(a) * x + math.sin(a) * y)
            ys.append(-math.sin(a) * x + math.cos(a) * y)
    return (spot[0] + (min(xs) + max(xs)) / 2 - 5 * turns, spot[1] + (min(ys) + max(ys)) / 2)


def pull(s):
    s.tap(JACK_PLACED)
    s.wait(1.05)


def turn(s, p):
    s.tap(p)
    s.wait(1.75)


def tube_taps(s, p, times):
    for _ in range(times):
        s.tap(p)
        s.wait(1.05)


def room_play(s):
    s.line()
    s.line("# --- the litter: eight pieces, each held 60 above the finger, onto the dustbin at (390, 160).")
    s.line("# The first pick shows the arrow over the bin; the 3rd, 6th and 8th drops speak a praise.")
    for home in LITTER:
        s.drag_steps(home, BIN_FINGER, 10)
        s.expect("sound general_click.mp3")
    s.line("# The bin leaves 1.0 s after the last piece; the sponge comes home and pulses.")
    s.wait(1.6)
    s.shot("bus_sponge")

    s.line()
    s.line("# --- the sponge: 59 moves, each lathering the next bubble (the contact rides 60 above).")
    s.down(TOOL_HOME)
    for b in BUBBLES:
        s.move(sub(b, (0, 60)))
    s.up(TOOL_HOME)
    s.expect("sound sponge.ogg")
    s.line("# The sponge leaves, the shower comes in from 0.5 s to 1.0 s; its 1.59 s sound guard (the")
    s.line("# input lock) is over by 2 s.")
    s.wait(2.0)

    s.line("# --- the shower (off the right edge without its art): 59 moves rinsing one bubble each.")
    s.down(SHOWER_HOME)
    s.expect("sound Shower.ogg")
    for b in BUBBLES:
        s.move(add(b, (268, 125)))
    s.up((640, 600))
    s.line("# The towel comes in from 0.5 s to 1.0 s.")
    s.wait(1.2)
    s.shot("bus_towel")

    s.line("# --- the towel: 50 wipes end its pass; the nine drops left vanish with the last.")
    s.down(TOOL_HOME)
    for d in DROPS[:50]:
        s.move(sub(d, (0, 60)))
    s.up(TOOL_HOME)
    s.expect("sound towel RUB.ogg")
    s.wait(1.0)
    s.shot("bus_washed")

    s.line()
    s.line("# --- the two loose parts snap back; the spray can comes in 0.3 s later.")
    s.tap((265, 262))
    s.tap((314, 492))
    s.wait(0.5)
    s.line("# --- the spray can (off the right edge): its probe at the finger + (-190, 40); eleven moves")
    s.line("# on each scratch fade it 20 at a time until it is cleared at 35.")
    s.down(SHOWER_HOME)
    s.expect("sound Mouth Spray.mp3")
    for sc in SCRATCHES:
        for m in range(11):
            s.move(add(sc, (190 + m % 2, -40)))
    s.up((700, 300))
    s.wait(0.6)
    s.shot("bus_scratches")

    s.line()
    s.line("# --- the bonnet opens with smoke; the repair tool comes in and goes onto the engine (its")
    s.line("# probe 40 above the finger); the repair takes 3 s in which every touch is ignored.")
    s.tap((456, 449))
    s.wait(0.4)
    s.drag_steps(TOOL_HOME, (456, 409), 8)
    s.expect("sound sfxToolRepair.mp3")
    s.tap((456, 449))
    s.wait(3.2)
    s.line("# The bonnet closes; the headlamp is armed.")
    s.tap((456, 449))
    s.wait(0.3)

    s.line()
    s.line("# --- the lamp board grows in 0.5 s; the lamp part (50 above the finger) onto the lamp back.")
    s.tap((487, 290))
    s.wait(0.6)
    s.shot("bus_lamp_board")
    s.drag_steps((778, 401), (560, 460), 8)
    s.line("# The board shrinks away 1.0 s later; the tyre is armed.")
    s.wait(1.6)
    s.shot("bus_tyre")


def tyre_play(s):
    s.line("# --- jack board: the jack under the bus, three pulls a second apart.")
    s.drag_steps(JACK_HOME, (619, 326), 3)
    s.expect("sound general_click.mp3")
    for _ in range(3):
        pull(s)
    s.expect("sound snd_pullHandle.mp3")
    s.line("# The wrench comes in (0.5 s) and goes onto the first nut (it rides 50 above the finger).")
    s.wait(0.5)
    s.drag_steps((850, 300), (554, 383), 4)
    s.expect("sound Stop_Watch.mp3")
    s.line("# Three turns per nut, 1.7 s each, four nuts into the tray.")
    for _ in range(12):
        turn(s, WRENCH_AT_NUT)
    s.shot("tyre_nuts_off")
    s.line("# The tyre slides off 5 units a move: 31 moves reach the drop area.")
    s.down((474, 415))
    for _ in range(31):
        s.move((474, 415))
    s.up((474, 415))
    s.line("# The jack board leaves; the tube board comes in (no touch for 1.5 s after it arrives).")
    s.wait(2.6)
    s.shot("tyre_tube_board")

    s.line("# --- tube board: the rim away (50 above the finger), four taps pull the tube out.")
    s.drag_steps(RIM, sub(ASIDE, (0, 50)), 6)
    tube_taps(s, RIM, 4)
    s.line("# The pump comes in (2.5 s); holding it pumps 12 ticks of 0.4 s.")
    s.wait(1.5)
    s.down(PUMP_AREA)
    s.wait(5.3)
    s.up(PUMP_AREA)
    s.expect("sound Air Pump.ogg")
    s.line("# The tube goes into the tub (4 s); 101 moves turn it until the bubbles show.")
    s.wait(4.1)
    s.down(TUB)
    for m in range(101):
        s.move((TUB[0] + m % 2, TUB[1]))
    s.up(TUB)
    s.expect("sound Common_Rafting.mp3")
    s.tap(BUBBLE_TAP)
    s.wait(1.6)
    s.shot("tyre_puncture")
    s.line("# The patch pack onto the puncture; the patch tapped, then pressed three times 0.8 s apart.")
    s.drag_steps(ASIDE, PATCH, 6)
    s.tap(PATCH)
    s.expect("sound bandage.mp3")
    for _ in range(3):
        s.tap(PATCH)
        s.wait(0.85)
    s.expect("sound sponge.ogg")
    s.wait(0.3)
    s.line("# Four taps fold the tube back in; the rim comes back and goes on; 6 ticks pump the tyre.")
    tube_taps(s, TUBE_SIDE, 1)
    tube_taps(s, RIM, 3)
    s.wait(0.5)
    s.drag_steps(ASIDE, sub(RIM, (0, 50)), 6)
    s.wait(1.6)
    s.down(PUMP_AREA)
    s.wait(2.9)
    s.up(PUMP_AREA)
    s.line("# The jack board comes back.")
    s.wait(1.6)
    s.shot("tyre_back_on_board")

    s.line("# --- jack board: the tyre slides back on (it snaps at x 474 after 31 moves).")
    s.down((629, 415))
    for _ in range(31):
        s.move((629, 415))
    s.up((629, 415))
    s.line("# Each tray nut onto the wheel (50 above the finger), then three tightening turns.")
    for i in range(4):
        s.drag_steps(TRAY[i], NUT_DROP, 6)
        for t in range(3):
            turn(s, wrench_tightening_point(WRENCH_SPOTS[i], t))
    s.line("# Three pulls lower the jack; the popup pops 2 s later.")
    pull(s)
    pull(s)
    s.tap(JACK_PLACED)


def decoration_play(s):
    s.line("# Category c, then option c, then the close button; the 3 s category guard is over each time.")
    for c in range(1, 4):
        s.tap((944 + 130, [590, 400, 200][c - 1]))
        s.wait(1.4)
        s.tap((923 + 130, 140 * c))
        s.tap((808 + 130, 727))
        s.wait(1.7)
    s.expect("sound ending particle.mp3")
    s.shot("decoration_done")
    s.line("# The done button opens the level-complete popup.")
    s.tap((750 + 65, 710))


# --- the play-through ---------------------------------------------------------------------------------
s = Script()
s.line("# Generated by make_playthrough.py: edit that script, not this file.")
s.line("# The Christmas bus from the Christmas map through the room, the tyre repair and the decoration")
s.line("# stage to the level-complete popup and on to the Christmas garden, every step with real touches;")
s.line("# it passes without an asset folder (64 x 64 placeholders) and with the room's stand-in pictures.")
s.line("# Layer points (x, y) show at (512 + (x - 512) * 0.8, y).")
s.line()
s.line("# Title -> Play -> Next -> card 2 -> the Christmas map -> the bus (hot spot 1 at (422, 178)).")
to_christmas_map(s)
s.tap((422, 178))
s.expect("global whichLevel 1")
s.line("# The map waits 1.0 s, then fades into the room for 1.0 s; input is back as the fade ends.")
s.wait(1.2)
s.expect("scene Christmas_BusCleanView")
s.expect("global _whichLevel 1")
s.expect("global how_open 2")
s.wait(1.1)
s.shot("bus_litter")
room_play(s)

s.line()
s.line("# --- the flat tyre pushes the tyre repair.")
s.tap((610, 259))
s.expect("scene Chrm_BusTyreRepair")
s.expect("stack Christmas_BusCleanView Chrm_BusTyreRepair")
s.expect("global isFullAdShouldShow false")
tyre_play(s)
s.wait(2.1)
s.expect("scene Christmas_BusCleanView")
s.line("# 1 s after the pop the tyre shows repaired; 1 s later the stage replaces the room, no fade.")
s.wait(2.1)
s.expect("host hideBanner")
s.expect("stack Chrm_BusDecoration")
s.expect("global isBannerHide true")
s.expect("global how_open 1")
s.wait(0.7)
s.shot("decoration_stage")
decoration_play(s)
s.wait(2.0)
s.shot("bus_complete")
s.line()
s.line("# Next opens Christmas room 2, the garden.")
s.tap((691, 288))
s.wait(1.2)
s.expect("scene Christmas_GardenView")
s.expect("global _whichLevel 2")
s.write(HERE)

# --- the tyre repair opened directly (its close, a pop, is refused: it stays) -------------------------
t = Script()
t.line("# start: Chrm_BusTyreRepair")
t.line("# Generated by make_playthrough.py: edit that script, not this file.")
t.line("# The tyre repair's nineteen steps on both boards with real touches; opened directly, the")
t.line("# popup is the only scene, so its closing pop is refused and it stays.")
t.expect("scene Chrm_BusTyreRepair")
t.expect("global how_open 2")
tyre_play(t)
t.wait(2.1)
t.expect("scene Chrm_BusTyreRepair")
t.write(HERE, "popup_tyre.qbs")

# --- the decoration stage opened directly --------------------------------------------------------------
d = Script()
d.line("# start: Chrm_BusDecoration")
d.line("# Generated by make_playthrough.py: edit that script, not this file.")
d.line("# The decoration stage: a second category tap within 3 s is ignored (even after the close")
d.line("# button), then one choice per category, the stars, and the done button's single tap.")
d.wait(0.7)
d.expect("sound entry_Sound.mp3")
d.tap((944 + 130, 590))
d.wait(1.4)
d.tap((808 + 130, 727))
d.wait(1.2)
d.tap((944 + 130, 400))
d.expect("scene Chrm_BusDecoration")
d.wait(0.5)
decoration_play(d)
d.wait(0.5)
d.tap((750 + 65, 710))
d.wait(1.0)
d.shot("decoration_complete")
d.expect("scene Chrm_BusDecoration")
d.write(HERE, "stage_decoration.qbs")
