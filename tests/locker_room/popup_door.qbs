# start: locker_room_door_minigame
# The locker door popup played with real touches. The popup is squeezed to 0.8 across about x 512,
# so a layer point (x, y) shows at (512 + (x - 512) * 0.8, y).
# - The hammer's corner waits at (105, 209), turned 30 degrees: it is gripped at (133, 237). Held, its
#   corner follows the finger and its head mark (a 128-point box) rides 72 right and 190 up.
# - The crooked door hangs from (596, 167); the straight one waits at (100, 154) (gripped at
#   (100, 186)) and is placed when its box meets the frame's box around (508, 167).
# Opened directly, the popup is the only scene, so its closing pop is refused and it stays.
wait 0.3
expect scene locker_room_door_minigame
expect global how_open 0
expect global isFullAdShouldShow false
# The door cannot be taken before the hammer has struck.
drag 558.4 190 486.4 167 0.2
wait 1.9
shot door_open
# A hammer let go short of the door goes home at once, with no sound but the tap.
drag 208.8 237 342.4 500 0.2
expect sound tap button.ogg
# The stroke: two blows with input off, the door drops away, a straight one slides in.
drag 208.8 237 492.8 10 0.2
wait 0.8
expect sound Hammer 1.ogg
wait 1.9
shot door_new_door
# A door let go short of the frame goes back to wait; then it is placed on contact.
drag 182.4 186 302.4 400 0.2
drag 182.4 186 486.4 167 0.2
expect sound Put_Sound.ogg
wait 2.3
expect scene locker_room_door_minigame
shot door_placed
