# start: OverlayTestScene
# After the last school room, Next comes round to room 1, the classroom.
set _whichMap 1
set _whichLevel 11
tap 100 100
wait 2
tap 691 288
expect global _whichLevel 1
wait 1.1
expect scene classroom_cleaning
expect stack classroom_cleaning
