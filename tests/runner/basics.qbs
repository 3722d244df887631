# The runner against its own test scene: taps, drags, back, the scene stack and expectations.
expect scene RunnerTestScene
expect stack RunnerTestScene
tap 512 384
expect trace test tap 1
expect global test_taps 1
drag 500 380 520 390 0.25
expect global test_taps 2
tap 10 10
expect trace scene push RunnerPopup
expect stack RunnerTestScene RunnerPopup
# A covered scene hears nothing.
tap 512 384
expect global test_taps 2
back
expect trace scene pop RunnerPopup
expect stack RunnerTestScene
background
wait 2
tap 512 384
foreground
expect global test_taps 2
echo back in front
expect trace back in front
wait 0.5
