# start: OverlayTestScene
# After the last Christmas room, Next comes round to Christmas room 1, the bus.
set _whichMap 2
set _whichLevel 6
tap 100 100
wait 2
tap 691 288
expect global _whichLevel 1
wait 1.1
expect scene Christmas_BusCleanView
expect stack Christmas_BusCleanView
