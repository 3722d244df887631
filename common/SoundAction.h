// SoundAction: a timed action that plays one sound effect for as long as it lasts. The clip starts
// when the action starts (on its own, as a step of a sequence or spawn, or on every pass of a
// repeat) and is stopped by id when the action stops. The action does nothing per frame; its
// duration only holds its place among the other actions. An action discarded without being stopped
// (its node's actions removed wholesale, its scene released) leaves its clip playing to its end.
#pragma once

#include <cstdint>
#include <string>

#include "qb/action.h"

class SoundAction : public qb::ActionInterval {
 public:
  // An autoreleased action playing `file` for `seconds` (a negative duration counts as 0).
  static SoundAction* create(const std::string& file, float seconds);

  // A new action with the same file and duration and its own sound id (0).
  SoundAction* clone() const override;
  // The same as clone(): reversed, the clip still plays forwards.
  SoundAction* reverse() const override;
  void startWithTarget(qb::Node* target) override;
  void stop() override;

  const std::string& getFileName() const { return fileName_; }
  // The id of the clip this action last started; 0 before its first start.
  uint32_t getID() const { return soundId_; }
  bool init(const std::string& file, float seconds);

 protected:
  SoundAction() = default;
  ~SoundAction() override = default;  // does not stop the clip

 private:
  std::string fileName_;
  uint32_t soundId_ = 0;
};
