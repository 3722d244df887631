# start: ovan_wire_repair
# The oven's wire popup played through with real touches. Layer points (x, y) show at
# (512 + (x - 512) * 0.8, y). Wire ends A (426, 426), (425, 379), (411, 311) and B (600, 296),
# (617, 422), (646, 360) are 128-point boxes; the probe is a 64-point box at the finger.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.2
expect global how_open 3
expect global isFullAdShouldShow false
shot wires_open
# From end A back onto end A: no join; the crackle stops at the touch end.
drag 443.2 426 447.2 430 0.1
expect sound wire_broken.ogg
# The three wires, each from A to B.
drag 443.2 426 582.4 296 0.2
expect sound Join_wire.ogg
drag 442 379 596 422 0.2
expect sound Join_wire.ogg
drag 431.2 311 619.2 360 0.2
expect sound Join_wire.ogg
shot wires_joined
# A second touch end before the close schedules nothing more: one close only.
tap 100 100
wait 0.6
wait 0.5
expect scene ovan_wire_repair
