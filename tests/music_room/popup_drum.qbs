# start: drum_popup
# The drum popup opened directly: the hammer (lower-left corner on (31, 307), its head 150 right and
# 130 above the finger) hits the skin; the popup is the only scene, so its closing pop is refused.
# Layer points (x, y) show at (512 + (x - 512) * 0.8, y).
wait 1.6
expect global isFullAdShouldShow false
shot drum_open
# Let go short of the skin: the hammer goes home.
drag 150.4 340 182.4 340 0.1
drag 150.4 340 342.4 330 0.25
wait 0.5
expect sound Hammer 1.ogg
wait 1.2
shot drum_mended
expect scene drum_popup
