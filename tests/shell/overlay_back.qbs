# The overlay's back key in a room opened from the school map: dead for the overlay's first 5 s,
# then it opens the exit popup, closes it, and opens it again; Yes then leaves for the map. The
# library's hit area (389, 463) shows at (413.6, 463) on the squeezed map; its exit popup's Yes, at
# (812, 544) in the room, shows at (752, 544) in the room's own squeeze.
wait 3.6
tap 460.8 310
wait 1.7
tap 512 384
wait 1.9
tap 413.6 463
wait 1.0
expect scene Library_cleaning
wait 4.8
back
expect global isExitPopupVisible false
wait 0.3
back
expect host showRectangleBanner
expect global isExitPopupVisible true
wait 0.3
back
expect host rectangleBannerHide
expect global isExitPopupVisible false
wait 0.3
back
expect global isExitPopupVisible true
wait 0.3
tap 752 544
wait 1.1
expect stack level_Screen
