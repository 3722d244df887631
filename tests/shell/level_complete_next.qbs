# start: OverlayTestScene
# A scene whose overlay ends the level: the level-complete popup's Next opens the following room.
set _whichMap 1
set _whichLevel 3
tap 100 100
wait 2
tap 691 288
expect global _whichLevel 4
wait 1.1
expect scene music_room_clean
expect stack music_room_clean
