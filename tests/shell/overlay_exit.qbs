# Into the library from the school map and out again through its overlay: gear, Home, No, Home,
# Yes. The map is squeezed to 0.8 across about x 512, so the library's hit area (389, 463) shows at
# (413.6, 463). The library's overlay uses the top-right column (how_open 2) and rides in the room,
# which is squeezed the same way: the gear rests at (1080, 718) in the room, (966.4, 718) on the
# screen, Home opens to (966.4, 618); the exit popup's Yes sits at (752, 544) and No at (752, 384).
wait 3.6
tap 460.8 310
wait 1.7
tap 512 384
wait 1.9
expect scene level_Screen
tap 413.6 463
wait 1.0
expect scene Library_cleaning
wait 1.1
expect stack Library_cleaning
# The gear fans out; Home opens the exit popup after its 0.2 s pulse.
tap 966.4 718
expect sound tap button.ogg
wait 0.7
tap 966.4 618
expect sound tap button.ogg
wait 0.5
expect host hideBanner
expect global isExitPopupVisible true
# No closes it and brings the bottom banner back (each expect looks at the lines since the last).
tap 752 384
expect host bannerAdBottom
expect global isExitPopupVisible false
wait 0.5
expect scene Library_cleaning
# Home is live again at once; Yes leaves for the school map, which is then alone on the stack.
tap 966.4 618
wait 0.5
expect global isExitPopupVisible true
tap 752 544
expect host bannerAdBottom
expect scene level_Screen
wait 1.1
expect stack level_Screen
