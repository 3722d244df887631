// The shell globals: process-wide state through which the shell screens, the overlay and the rooms
// hand values to one another. Plain variables, main thread only, never stored; each starts with its
// value below in every process, and resetShellGlobals() puts them back to it.
#pragma once

#include <map>
#include <string>

#include "qb/fwd.h"

class rate_popup;

extern int isMusic;               // 1 = sound on, 0 = off
extern int how_open;              // next overlay's layout: 0 top-left row, 1 top-left column, 2 top-right column, 3 top-right row
extern bool isFullAdShouldShow;   // the next overlay asks for an interstitial
extern bool isBannerHide;         // the bottom banner stays hidden when the exit popup closes with No
extern bool isExitPopupVisible;   // the overlay's exit popup is shown
extern bool is_rate_open;         // a rating request or the rating popup is open
extern bool isPromotionOpen;      // the promotion or other-apps panel is open
extern int whichLevel;            // room tapped on the current map
extern int _whichLevel;           // room being played on the current map, from 1
extern int _whichMap;             // 1 school, 2 Christmas
extern bool isChristmasLevel;     // the Christmas world is active
extern bool isTreeMakingOpen;     // a paper-tree craft has been opened
extern bool isIphon5;             // the wide-screen squeeze is on
extern int i5Width;               // outward offset of edge-anchored controls
extern float ScaleXY;             // horizontal squeeze some rooms apply themselves
extern std::string versionName;   // the host app's version name
extern int versionCode;           // the host app's version code
// The cached Christmas map skeleton; holds one reference per entry; only "MapLevel" is used.
extern std::map<std::string, qb::SkeletonAnimation*> MapSkeleRendererCache;
extern rate_popup* r1;  // the title screen's rating popup
extern rate_popup* r2;  // the overlay's rating popup

// Hand-over globals between rooms and their popups.
extern int which_paint;
extern int which_oregami;
extern int which_Sticker;
extern int select_color;
extern int whichSnowManEye, whichSnowManHand, whichSnowManHat, whichSnowManLips, whichSnowManNose,
    whichSnowManWeijin;
extern int whichTreeDecoBall, whichTreeDecoRibbon, whichTreeDecoStar, whichTreeDecoXtras;

// Every global back to its start value; the map skeleton cache's nodes are released and it is
// emptied. (For a host that ends a game and starts another in the same process, and for tests.)
void resetShellGlobals();

// Makes the globals readable by name for the headless runner's `expect global` (and tests).
void registerShellGlobals();
