// Small reusable animations for any node. Each adds one action to the node and returns at once,
// leaving what the node already runs alone. A repeat count goes to the engine's counted repeat as
// an unsigned count, so -1 repeats without end.
#pragma once

#include <functional>
#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

// Waits `delay`, then `times` passes of [scale to (sx + 0.1, sy - 0.1) in 0.5 s, back to (sx, sy)
// in 0.5 s], then waits `delay` again; (sx, sy) is the node's scale at the call.
void Jelly_effect(qb::Node* node, float delay, int times);
// The same with halves of `half` seconds each.
void Jelly_effect(qb::Node* node, float delay, int times, float half);
// Waits `delay`, then `times` passes of [scale to (sx - 0.1, sy - 0.1) in 0.3 s, back in 0.3 s].
void Scale_In_out(qb::Node* node, float delay, int times);
// A particle burst from `plist` added stopped to `parent` at `position` (parent's space) and z `z`;
// it starts after `delay` together with a sound: 1 "tool_particle.ogg", 2 "cheer sound.ogg", any
// other value none. The system stays a child of `parent` after the burst.
qb::ParticleSystem* Particle_Use(qb::Node* parent, const std::string& plist, float delay, const qb::Vec2& position,
                                 int z, int sound);
// The pop of a placed piece or a tapped frame: to 1.1 times (sx, sy) in 0.2 s, then to (sx, sy) in
// 0.2 s (sx, sy: the design scale, mostly). pop_scaling is the two steps, for a caller's own sequence
// or repeat; Pop_In first sets the node's scale to 0, so a piece grows in where it was placed; Pop
// starts from the node's present scale and runs `then` (when given) once it is back.
qb::FiniteTimeAction* pop_scaling(float sx, float sy);
void Pop_In(qb::Node* node, float sx, float sy);
void Pop(qb::Node* node, float sx, float sy, std::function<void()> then = {});
// A finished picture's pulse, wider than tall: after 0.1 s, twice [1.1 sx across and 1.01 sy up in
// 0.2 s, back to (sx, sy) in 0.2 s].
void Finished_Pulse(qb::Node* node, float sx, float sy);
// The one step sparkle a scene keeps and bursts where a step is done: "toolComplete.plist", added
// stopped to `parent` at z `z` and parked at (1e8, 1e8) until its first burst.
qb::ParticleSystem* add_step_sparkle(qb::Node* parent, int z);
// Bursts `sparkle` at `position` with "tool_particle.mp3" at once.
void burst_step_sparkle(qb::ParticleSystem* sparkle, const qb::Vec2& position);
// Moves `sparkle` to `position` stopped at once and bursts it there with "tool_particle.mp3" after
// `delay`; the wait is an action of `runner` (the scene, which holds the sparkle as a child), so
// stopping the scene's actions stops it.
void burst_step_sparkle_after(qb::Node* runner, qb::ParticleSystem* sparkle, const qb::Vec2& position, float delay);
// Waits `delay`, tints to grey (150, 150, 150) in 0.2 s, waits 0.1 s, tints back to white in 0.2 s.
void Tint_Effect(qb::Node* node, float delay);
// Waits `delay`, then `times` passes of [rotate to r + 10 in 1 s; rotate to r - 10 in 1 s], r being
// the rotation at the call.
void Rotation_of_Sprite(qb::Node* node, float delay, int times);
// True when `point` (in `layer`'s space) lies in `object`'s box: its bounding box when it is a
// direct child of `layer`, otherwise a box of its content size centred on its position converted
// into `layer`'s space.
bool Object_Touch(qb::Node* layer, qb::Node* object, const qb::Vec2& point);
