// The part-fit rules: one replacement part dragged onto one broken spot. A popup keeps its own part,
// gap picture, waiting place, sizes and files; these functions only apply the rules to them.
// - take: the part can be taken while it shows, its box holds the touch and it runs no action (so
//   not while it still slides in);
// - follow: the held part stands at the finger plus a lift (both in the part's parent space);
// - drop: the part fits when the w x h squares reaching up and to the right from the centres of its
//   box and of the gap picture's box meet (touching edges count) and the gap is not fitted yet;
// - fit: the part hides, the gap picture shows and is tagged fitted, so the part is never taken or
//   fitted again; a miss puts the part back on its waiting place at once, silently.
#pragma once

#include "qb/types.h"

namespace qb {
class Node;
}

namespace part_fit {

constexpr int kFittedTag = 10;

bool can_take(const qb::Node* part, const qb::Vec2& point);
void follow(qb::Node* part, const qb::Vec2& point, const qb::Vec2& lift);
bool fits(const qb::Node* part, const qb::Node* gap, float w, float h);
void fit(qb::Node* part, qb::Node* gap);
void miss(qb::Node* part, const qb::Vec2& home);

}  // namespace part_fit
