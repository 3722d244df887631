# start: gitar_tar_popup
# The peg popup opened directly: five taps on peg 1 end it (every tap counts); the popup is the
# only scene, so its closing pop is refused.
# Layer points (x, y) show at (512 + (x - 512) * 0.8, y).
wait 0.5
tap 464.8 410
expect sound music_gitar.ogg
wait 0.3
tap 464.8 410
expect sound music_gitar.ogg
wait 0.3
tap 464.8 410
expect sound music_gitar.ogg
wait 0.3
tap 464.8 410
expect sound music_gitar.ogg
wait 0.3
tap 464.8 410
expect sound music_gitar.ogg
wait 0.3
wait 3.0
shot pegs_done
expect scene gitar_tar_popup
