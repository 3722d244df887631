// main_screen: the title screen, the game's first scene. An animated schoolyard (clouds, birds,
// swaying trees, the bus, the girl and the title as skeletons) with Play (opens the world picker),
// a sound switch, rate (the host's store page) and more games (the host's other-apps screen).
// Buttons start at scale 0 and pop in between 3.0 s and 4.0 s, so a tap on a spot before its
// pop-in finds an empty box. Opacity is a button's state: Play at 254 has been pressed, the title
// at 254 is not ready yet (until 3.5 s) and at 250 is wobbling. The back key works from 2.0 s on
// and asks the host for its exit dialog (or closes the rating request / promotion when one is open).
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class More_Game;
class rate_popup;

// The title screen's other-apps panel (made at its set-up; nothing opens it). Null while no title
// screen lives.
extern More_Game* MoreApp_Call;

class main_screen : public qb::Layer {
 public:
  static constexpr int kTrees = 10;
  static constexpr int kClouds = 3;
  static constexpr int kBirds = 3;

  static qb::Scene* createScene();
  ~main_screen() override;
  bool init() override;
  bool onTouchBegan(qb::Touch* touch, qb::Event* event) override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Plays one random animation on the girl, then her looping "Idle".
  void girl_RandomAnimation(float dt = 0);
  void Title_Sound(float dt = 0);
  void KeyBackOn(float dt = 0);
  // Opens the world picker through a 1.0 s fade.
  void ReplaceScene(float dt = 0);

  // Read by tests.
  qb::Sprite* playButton() const { return playButton_; }
  qb::Sprite* playLabel() const { return playLabel_; }
  qb::Sprite* soundButton() const { return soundButton_; }
  qb::Sprite* rateButton() const { return rateButton_; }
  qb::Sprite* moreGamesButton() const { return moreGamesButton_; }
  qb::SkeletonAnimation* title() const { return title_; }
  qb::SkeletonAnimation* girl() const { return girl_; }
  qb::SkeletonAnimation* bus() const { return bus_; }
  qb::SkeletonAnimation* bird(int k) const { return k >= 1 && k <= kBirds ? birds_[k - 1] : nullptr; }
  qb::Sprite* tree(int k) const { return k >= 1 && k <= kTrees ? trees_[k - 1] : nullptr; }
  qb::Sprite* cloud(int k) const { return k >= 1 && k <= kClouds ? clouds_[k - 1] : nullptr; }
  qb::ParticleSystem* burst() const { return burst_; }
  rate_popup* ratePopup() const { return ratePopup_; }
  More_Game* moreGamesPanel() const { return moreGames_; }

 private:
  void addBackdrop();
  void addSkeletons();
  void addButtons();

  qb::Sprite* railing_ = nullptr;
  qb::Sprite* frontGrass_ = nullptr;
  qb::Sprite* dirt_ = nullptr;
  qb::Sprite* basketballHouse_ = nullptr;
  qb::Sprite* trees_[kTrees] = {};
  qb::Vec2 treePositions_[kTrees];
  qb::Vec2 cloudStarts_[kClouds];
  qb::Sprite* clouds_[kClouds] = {};
  qb::SkeletonAnimation* birds_[kBirds] = {};
  qb::Vec2 birdStarts_[kBirds];
  qb::Sprite* backGrass_ = nullptr;
  qb::Sprite* sky_ = nullptr;
  qb::Sprite* playLabel_ = nullptr;
  qb::Sprite* playButton_ = nullptr;
  qb::Sprite* soundButton_ = nullptr;
  qb::Sprite* moreGamesButton_ = nullptr;
  qb::ParticleSystem* burst_ = nullptr;
  qb::Sprite* rateButton_ = nullptr;
  qb::SkeletonAnimation* girl_ = nullptr;
  qb::SkeletonAnimation* title_ = nullptr;
  qb::SkeletonAnimation* bus_ = nullptr;
  qb::EventListenerTouchOneByOne* listener_ = nullptr;
  // The panel and popup this screen made, so that the destructor clears only its own globals.
  rate_popup* ratePopup_ = nullptr;
  More_Game* moreGames_ = nullptr;
};
