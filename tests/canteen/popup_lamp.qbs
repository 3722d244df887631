# start: canteen_lamp_repair
# The lamp popup (one part onto one gap) played through with real touches. Layer points (x, y)
# show at (512 + (x - 512) * 0.8, y). The piece slides in to (666, 279) by 1 s; held 60 above the
# finger it fits the gap at (520, 418) when the centres lie within 50 on each axis.
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 1.2
expect global how_open 3
expect global isFullAdShouldShow false
shot lamp_open
# 51 to the left of the gap: a silent miss, the piece back at once.
drag 635.2 279 477.6 358 0.2
expect sound tap button.ogg
# On the gap.
drag 635.2 279 518.4 358 0.2
expect sound lamp_fit.ogg
# A touch after the fit does nothing.
tap 518.4 418
wait 1.7
shot lamp_lit
wait 1.0
expect scene canteen_lamp_repair
