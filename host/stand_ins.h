// Stand-ins for the static Java methods the game calls on the Android host activity and on the
// advertising SDK's bridge, registered with the Java-call facility under the game's class paths.
// None shows an advertisement or opens a store: each call is logged and traced (`host CLASS METHOD
// SIG [ARGS]`). The version questions answer "1.0" and 1. The exit dialog ("popup1") is a real
// yes/no dialog in the window, which ends the game on yes; headless it is only logged and traced.
#pragma once

namespace qb::host {

enum class StandInMode { Headless, Window };

void registerStandIns(StandInMode mode);

}  // namespace qb::host
