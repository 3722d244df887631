# The back key on the title screen: the keypad comes on at 2.0 s; then it asks the host for its exit
# dialog, and the title stays.
wait 1.0
back
expect scene main_screen
wait 1.1
back
expect host popup1
expect scene main_screen
wait 0.5
back
expect host popup1
