#!/usr/bin/env python3
"""Writes playthrough.qbs: the Christmas library played from the Christmas map to the level-complete
popup and Next, which comes round to Christmas room 1, the bus; and one script per popup opened on
its own (popup_book.qbs, popup_paint.qbs, popup_table.qbs, popup_jigsaw.qbs).

Every step is played with real touches: drags for the dust, the stray items, the three tools, the
needle, the glue bottle, the eraser, the pencil strokes, the table's things and the jigsaw's thumbs;
taps for the openers, the book's choices, the colouring's picture, pencils, clear and done buttons,
and Next. Positions are the layers' own points; the room and its popups are squeezed to 0.8 across
about x 512. Without an asset folder every picture is a 64 x 64 placeholder, which fixes every box
below (the stand-in pictures keep that size for everything a touch, a drop or a strip's layout is
tested against). The table's containers stand on their lower edges below the window, so with 64 x 64
pictures the drops into them are made a little below the window's bottom edge (the runner takes any
window point).

Rubbing is simulated here with the game's own contact rules, each reach shrunk by a few points: the
finger rests on each piece, wiggling one unit, until the simulation has finished it; moves after a
step has ended are ignored by the room. The book's right number and the jigsaw's shuffle are met
without knowing them: the four choices are tapped in turn, a second apart; the thumb in slot 1 is
tried on every place, nine rounds over (a miss flies back, a hit brings the next thumb into slot 1).

Run: python3 tests/christmas_library/make_playthrough.py  (writes the scripts next to this file)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from playthrough import Script, add, sub  # noqa: E402

MARGIN = 4  # points each reach is shrunk by
HALF = 32  # half a 64-point placeholder

# --- the room ---------------------------------------------------------------------------------------
DUST = [(262, 502), (427, 364), (911, 492), (644, 344), (808, 346), (68, 361), (380, 642), (281, 372), (191, 570),
        (190, 164), (553, 468), (724, 194), (124, 463), (309, 250)]
ITEM_START = [(43, 467), (89, 236), (973, 541), (524, 335), (477, 450)]
ITEM_TARGET = [(471, 734), (522, 725), (480, 617), (566, 731), (106, 604)]
WEBS = [(927, 653), (545, 665), (664, 536), (851, 552), (693, 426), (110, 616), (244, 641), (753, 721)]
SPRAYS = [(860, 395), (477, 538), (395, 328), (310, 442), (593, 264), (310, 176), (715, 588), (824, 588),
          (723, 233), (573, 420), (176, 352)]
FLOORS = [(710, 456), (306, 490), (622, 415), (580, 428), (849, 493), (315, 390), (175, 330), (598, 316),
          (159, 402)]
BIN = (549, 149)
BOOKS, TABLE1, TABLE3, FRAME, CLOCK = (793, 240), (757, 583), (830, 391), (639, 737), (357, 584)
NEEDLE_REST = (514, 575)

# The tools: where the finger takes each at rest, where its contact box's centre lies from the finger
# and how far that box reaches a piece's centre (half the box plus half a piece, less the margin).
# The cobweb brush's own box (anchor (0.2, 0)); the spray's and the floor brush's probe: a 64-point
# dot scaled 1.8 across and 1.8 x 0.8 up.
PROBE_HALF = (64 * 1.8 / 2, 64 * 1.8 * 0.8 / 2)
TOOLS = {
    "web": dict(grip=(964, 332), offset=(19.2, 32), reach=(2 * HALF - MARGIN, 2 * HALF - MARGIN)),
    "spray": dict(grip=(945, 330), offset=(-30, 110),
                  reach=(PROBE_HALF[0] + HALF - MARGIN, PROBE_HALF[1] + HALF - MARGIN)),
    "floor": dict(grip=(900, 395), offset=(-20, -200),
                  reach=(PROBE_HALF[0] + HALF - MARGIN, PROBE_HALF[1] + HALF - MARGIN)),
}


def rub(s, tool, pieces, step, threshold, note):
    """Holds the tool and rests the finger on each piece in turn until the simulation has cleared
    every piece it reaches."""
    t = TOOLS[tool] if isinstance(tool, str) else tool
    s.line("# " + note)
    opacity = [255] * len(pieces)
    s.line("down %s %s" % (s.fmt(s.w(t["grip"][0])), s.fmt(t["grip"][1])))
    k = 0
    for i, p in enumerate(pieces):
        while opacity[i] > 0:
            f = add(sub(p, t["offset"]), (k % 2, 0))
            k += 1
            s.line("move %s %s" % (s.fmt(s.w(f[0])), s.fmt(f[1])))
            c = add(f, t["offset"])
            for j, q in enumerate(pieces):
                if opacity[j] > 0 and abs(c[0] - q[0]) <= t["reach"][0] and abs(c[1] - q[1]) <= t["reach"][1]:
                    opacity[j] = 0 if opacity[j] - step <= threshold else opacity[j] - step
        for _ in range(2):  # two moves more on the last piece's spot, for safety
            f = add(sub(p, t["offset"]), (k % 2, 0))
            k += 1
            s.line("move %s %s" % (s.fmt(s.w(f[0])), s.fmt(f[1])))
    s.line("up %s %s" % (s.fmt(s.w(t["grip"][0])), s.fmt(t["grip"][1])))


# --- the book repair --------------------------------------------------------------------------------
CHOICES = [(693, 523), (912, 523), (693, 274), (912, 274)]
CELLS = [(192, 241), (202, 277), (234, 270), (267, 271), (307, 293), (349, 306), (376, 290), (387, 259),
         (371, 239), (524, 365), (503, 373), (498, 404), (480, 428), (494, 460), (503, 484), (519, 527),
         (172, 644), (169, 619), (210, 623), (254, 616), (289, 598), (332, 595), (366, 606), (398, 614),
         (400, 638)]
SPOTS = [(140, 532), (437, 551), (148, 336), (406, 364)]
GLUE_GRIP, ERASER_GRIP = (872, 260), (834, 303)
GLUE_TIP = (-165, -80)  # the glue's probe from the finger
ERASER = dict(grip=ERASER_GRIP, offset=(0, 50), reach=(48 + HALF - MARGIN, 48 + HALF - MARGIN))


def book_play(s):
    s.line("# The right number is drawn at creation: the four choices in turn, a second apart (the busy")
    s.line("# guard). The glue bottle comes 1.0 s after the right one and arrives 0.5 s later.")
    for c in CHOICES:
        s.tap(c)
        s.wait(1.1)
    s.wait(0.6)
    s.shot("book_glue")
    s.line("# The glue's probe rides at the finger + (-165, -80): through every cell of the tear, in order.")
    s.line("down %s %s" % (s.fmt(s.w(GLUE_GRIP[0])), s.fmt(GLUE_GRIP[1])))
    for c in CELLS:
        f = sub(c, GLUE_TIP)
        s.line("move %s %s" % (s.fmt(s.w(f[0])), s.fmt(f[1])))
    s.line("up %s %s" % (s.fmt(s.w(GLUE_GRIP[0])), s.fmt(GLUE_GRIP[1])))
    s.expect("sound Drop.ogg")
    s.line("# The eraser slides in by 0.5 s; each spot needs 22 moves (10 a move, gone at 40).")
    s.wait(0.6)
    s.shot("book_eraser")
    rub(s, ERASER, SPOTS, 10, 40, "The eraser's probe rides 50 above the finger.")
    s.expect("sound tool_particle.mp3")


# --- the colouring ----------------------------------------------------------------------------------
PICTURE_1 = (648, 180)  # picture button 1 in the strip, from the strip's right end (64-point pictures)
PENCILS = [(898 - 64 * k, 105) for k in range(10)]  # pencils 1..10 once the panel is in
CLEAR, DONE = (115, 172), (1050, 710)


def paint_play(s):
    s.line("# The picture strip scrolls for 1.0 s; a picture brings the pencil panel in 0.5 s.")
    s.wait(1.1)
    s.tap(PICTURE_1)
    s.expect("sound tap button.ogg")
    s.wait(0.6)
    s.line("# A stroke before any pencil draws nothing and lights nothing.")
    s.drag_steps((350, 520), (650, 520), 10)
    s.tap(PENCILS[2])
    s.drag_steps((350, 560), (650, 480), 20)
    s.expect("sound pencil_color.ogg")
    s.shot("paint_stroke")
    s.line("# The clear button wipes the canvas; a new pencil, a new stroke, then done (pops 1.0 s later).")
    s.tap(CLEAR)
    s.wait(1.2)
    s.tap(PENCILS[6])
    s.drag_steps((380, 460), (640, 580), 20)
    s.shot("paint_done")
    s.tap(DONE)
    s.expect("sound tap button.ogg")


# --- the table sorting ------------------------------------------------------------------------------
TOYS = [(877, 331), (282, 593), (111, 356), (500, 340), (515, 454), (157, 612), (860, 637)]
TABLE_BOOKS = [(560, 628), (706, 612), (286, 332), (877, 500), (84, 475)]
TABLE_DUST = [(723, 350), (750, 494), (973, 420), (275, 469), (424, 568)]
CONTAINERS = {1: (118, -65), 2: (452, -125), 3: (786, -45)}  # toys, dust, books; anchor on the lower edge


def container_finger(k):
    """A thing rides 60 above the finger: this puts it on the middle of a 64-point container."""
    x, y = CONTAINERS[k]
    return (x, y + HALF - 60)


def table_play(s):
    things = [(p, 1) for p in TOYS] + [(p, 3) for p in TABLE_BOOKS] + [(p, 2) for p in TABLE_DUST]
    homes = [p for p, _ in things]
    for i, a in enumerate(homes):  # the pick order cannot take another thing than the one aimed at
        for b in homes[i + 1:]:
            assert abs(a[0] - b[0]) > 2 * HALF or abs(a[1] - b[1]) > 2 * HALF, (a, b)
    s.line("# The containers have risen by 2.0 s. Each thing into its own container; picks wait 0.5 s after")
    s.line("# every release. The drops land a little below the window's bottom edge (64-point containers).")
    s.wait(2.1)
    s.shot("table_start")
    for home, k in things:
        s.drag_steps(home, container_finger(k), 12)
        s.wait(0.55)
    s.expect("sound tool_particle.mp3")


# --- the jigsaw -------------------------------------------------------------------------------------
PLACES = [(355, 606), (555, 631), (725, 612), (359, 511), (520, 502), (687, 511), (325, 413), (521, 389),
          (723, 420)]
SLOT1 = (235, 175)


def jigsaw_play(s):
    s.line("# The thumb in slot 1, held 80 above the finger, tried on every place, nine rounds over; a miss")
    s.line("# flies back (busy 0.29 s). The popup pops 1.0 s after the ninth piece; later rounds touch")
    s.line("# nothing in the room (or only the level-complete popup's dim).")
    for _ in range(9):
        for place in PLACES:
            s.drag_steps(SLOT1, sub(place, (0, 80)), 12)
            s.wait(0.35)


# --- the play-through -------------------------------------------------------------------------------
s = Script()
s.line("# Generated by make_playthrough.py: edit that script, not this file.")
s.line("# The Christmas library from the Christmas map to the level-complete popup and Next, which comes")
s.line("# round to Christmas room 1, the bus: every step with real touches. It passes without an asset")
s.line("# folder (64 x 64 placeholders) and with the room's stand-in pictures. Layer points (x, y) show at")
s.line("# (512 + (x - 512) * 0.8, y).")
s.line()
s.line("# Title -> Play -> card 2 -> the Christmas map -> the library (hot spot 6 at (575, 506)).")
s.wait(3.6)
s.line("tap 460.8 310")
s.wait(1.7)
s.line("tap 871.2 402")
s.wait(1.05)
s.line("tap 512 384")
s.wait(1.9)
s.expect("scene Christmas_MapLevel")
s.tap((575, 506))
s.expect("global whichLevel 6")
s.wait(1.0)
s.expect("sound entry_Sound.ogg")  # the bin's entry, as the room is made
s.expect("scene ChristmasLibraryView")
s.expect("global _whichLevel 6")
s.expect("global how_open 1")
s.expect("global isFullAdShouldShow true")

s.line()
s.line("# The map's 1.0 s fade switches input on as it ends. Fourteen dust objects, each held 60 above")
s.line("# the finger, into the bin at (549, 149).")
s.wait(1.1)
s.shot("library_dust")
for home in DUST:
    s.drag_steps(home, sub(BIN, (0, 60)), 12)
s.expect("sound tool_particle.mp3")
s.line("# Five stray items onto their marks (held 60 above the finger); then the cobweb brush comes.")
for a, b in zip(ITEM_START, ITEM_TARGET):
    s.drag_steps(a, sub(b, (0, 60)), 12)
s.expect("sound entry_Sound.ogg")
s.wait(0.5)
s.shot("library_brush")

s.line()
rub(s, "web", WEBS, 5, 10, "Cobweb brush: eight cobwebs, 49 moves each; its own box is the contact.")
s.expect("sound Web_Clean.mp3")
s.wait(0.5)
rub(s, "spray", SPRAYS, 5, 10, "Water spray: eleven stains; its probe lies at the finger + (-30, 110).")
s.expect("sound Mouth Spray.mp3")
s.line("# The tables slide aside in 0.5 s; the floor brush is in.")
s.wait(0.6)
s.shot("library_floor")
rub(s, "floor", FLOORS, 5, 10, "Floor brush: nine stains; its probe lies at the finger + (-20, -200).")
s.expect("sound living_room_brush_sweep.mp3")
s.wait(0.6)

s.line()
s.line("# The books open the book repair.")
s.tap(BOOKS)
s.wait(0.2)
s.expect("scene Christmas_BookView")
s.expect("global how_open 1")
s.expect("global isFullAdShouldShow false")
book_play(s)
s.line("# The popup pops 2.0 s after the fourth spot; a second later the needle comes (0.5 s).")
s.wait(2.1)
s.expect("scene ChristmasLibraryView")
s.wait(1.7)
s.shot("library_needle")
s.line("# The needle rides 60 above the finger onto the clock; the clock runs 1.8 s.")
s.drag_steps(NEEDLE_REST, sub(CLOCK, (0, 60)), 18)
s.expect("sound ClockTick.ogg")
s.wait(2.0)

s.line()
s.line("# The painting table opens the colouring.")
s.tap(TABLE3)
s.wait(0.2)
s.expect("scene Christmas_BVPaintView")
s.expect("global how_open 0")
paint_play(s)
s.wait(1.1)
s.expect("scene ChristmasLibraryView")
s.wait(1.1)

s.line()
s.line("# The sorting table opens the table sorting.")
s.tap(TABLE1)
s.wait(0.2)
s.expect("scene Christmas_TableClean")
s.expect("global how_open 0")
table_play(s)
s.line("# The last container leaves 1.5 s after its drop and the popup pops 1.5 s after that.")
s.wait(2.6)
s.expect("scene ChristmasLibraryView")
s.wait(1.1)
s.shot("library_frame")

s.line()
s.line("# The picture frame opens the jigsaw; four thumbs have grown in by 2.7 s.")
s.tap(FRAME)
s.wait(0.2)
s.expect("scene Chrm_LVPuzzleView")
s.expect("global how_open 2")
s.wait(2.8)
s.shot("jigsaw_queue")
jigsaw_play(s)
s.expect("sound Puzzle Put.ogg")
s.expect("scene ChristmasLibraryView")
s.line("# A second after the pop the light flickers; a second later the level-complete popup, whose")
s.line("# buttons have grown in 1.9 s after it.")
s.wait(4.5)
s.shot("library_complete")
s.line()
s.line("# Next after the last Christmas room comes round to room 1, the bus.")
s.tap((691, 288))
s.expect("global _whichLevel 1")
s.wait(1.2)
s.expect("scene Christmas_BusCleanView")
s.write(HERE)


# --- each popup opened directly -------------------------------------------------------------------
# Opened directly, a popup is the only scene, so its close (a pop) is refused and it stays.
def popup_script(cls, lines):
    p = Script()
    p.line("# start: " + cls)
    p.line("# Generated by make_playthrough.py: edit that script, not this file.")
    for text in lines:
        p.line("# " + text)
    return p


b = popup_script("Christmas_BookView", [
    "The book repair played to its end: the four choices in turn, the glue along the tear and the",
    "eraser on the four spots; a wrong choice shakes a cross with a wrong clip."])
b.expect("global how_open 1")
b.expect("global isFullAdShouldShow false")
book_play(b)
b.wait(2.1)
b.shot("book_done")
b.expect("scene Christmas_BookView")
b.write(HERE, "popup_book.qbs")

p = popup_script("Christmas_BVPaintView", [
    "The colouring played to its end: a picture, a stroke before any pencil (nothing), a pencil and",
    "a stroke, the clear button, another pencil and stroke, and done."])
p.expect("global how_open 0")
paint_play(p)
p.wait(1.1)
p.expect("scene Christmas_BVPaintView")
p.write(HERE, "popup_paint.qbs")

t = popup_script("Christmas_TableClean", [
    "The table sorting played to its end: first a toy dropped on the book container (a wrong clip, it",
    "flies home), then all seventeen things into their own containers."])
t.wait(2.1)
t.drag_steps(TOYS[0], container_finger(3), 12)
t.expect("sound tap button.ogg")
t.wait(0.55)
table_play(t)
t.wait(3.2)
t.shot("table_done")
t.expect("scene Christmas_TableClean")
t.write(HERE, "popup_table.qbs")

j = popup_script("Chrm_LVPuzzleView", [
    "The jigsaw played to its end: the thumb in slot 1 is tried on every place, nine rounds over,",
    "whatever the shuffle (a miss flies back; a hit moves the queue up)."])
j.wait(2.8)
j.expect("global how_open 2")
j.shot("jigsaw_open")
jigsaw_play(j)
j.expect("sound Puzzle Put.ogg")
j.shot("jigsaw_done")
j.expect("scene Chrm_LVPuzzleView")
j.write(HERE, "popup_jigsaw.qbs")
