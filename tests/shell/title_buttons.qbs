# The title screen's sound switch both ways, rate and more games (host calls after the 0.6 s pulse)
# and the title's wobble. Window points: sound (564.8, 204), rate (351.2, 204), more games
# (966.4, 716), title (409.8, 243.6).
wait 4.6
tap 564.8 204
expect sound tap button.mp3
expect global isMusic 0
wait 0.7
tap 564.8 204
expect sound tap button.mp3
expect global isMusic 1
wait 0.7
tap 351.2 204
expect global is_rate_open true
wait 0.7
expect host launchMarket
expect global is_rate_open false
tap 966.4 716
wait 0.7
expect host moreApps
expect global isPromotionOpen false
tap 409.8 243.6
expect sound title_sound.ogg
wait 1.6
tap 409.8 243.6
expect sound title_sound.ogg
expect scene main_screen
