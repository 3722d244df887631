// The praise and "wrong" clips that nearly every scene speaks: the seven praise clips numbered 1..7
// as most scenes draw them ("amzing" first) and the four wrong clips, as ".ogg" files.
#pragma once

extern const char* const appriciation_clips[7];
extern const char* const wrong_appriciation_clips[4];

// Plays, once at pitch 1, pan 0 and gain 1, a clip drawn uniformly from the engine's generator.
void play_random_appriciation();
void play_random_wrong_appriciation();
// The same draws of the ".mp3" twins of those clips (some Christmas scenes play those); the wrong
// clip's name may carry a prefix ("New_No.mp3").
void play_random_appriciation_mp3();
void play_random_wrong_appriciation_mp3(const char* prefix = "");
