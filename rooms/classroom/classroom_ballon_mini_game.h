// classroom_ballon_mini_game: a letter game. Balloons with capital letters rise every 1.5 s (faster
// as more are made); the board on the left shows the letter to pop. Popping a balloon with that
// letter earns 5 coins, another letter costs one of five lives; the sixth wrong pop stops new
// balloons. No room opens this scene, it has no overlay and never leaves by itself. The balloon
// table holds 4999 balloons (index 0 stays empty); when it is full no more balloons are made.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class classroom_ballon_mini_game : public qb::Layer {
 public:
  static constexpr int kBalloonTable = 5000;  // entries; index 0 unused
  static constexpr int kLives = 5;
  static constexpr int kCoinsPerRightPop = 5;

  static qb::Scene* createScene();
  ~classroom_ballon_mini_game() override;
  bool init() override;

  void create_ballon(float dt = 0);
  void change_answer();
  void coin_add();
  void ballon_action(int level);

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  struct LifeMarker {
    qb::Sprite* back = nullptr;
    qb::ProgressTimer* bar = nullptr;
  };

  qb::Sprite* background = nullptr;
  qb::Sprite* trees[2] = {};
  qb::Vec2 cloud_starts[3];
  qb::Vec2 bird_spawns[3];
  qb::Sprite* clouds[3] = {};
  qb::Sprite* balloons[kBalloonTable] = {};
  int balloon_count = 0;
  int rise_seconds = 0;
  int coins = 0;
  int balloon_colour = 0;
  qb::Sprite* top_panel = nullptr;
  qb::Sprite* speed_back = nullptr;
  qb::Sprite* coin_back = nullptr;
  qb::Sprite* coin_image = nullptr;
  qb::Sprite* pause_sprite = nullptr;
  qb::Label* coin_label = nullptr;
  qb::Label* speed_label = nullptr;
  LifeMarker life_markers[kLives];
  qb::Sprite* letter_board = nullptr;
  qb::Label* target_label = nullptr;
  int target_letter = 'A';
  int candidate_letter = 'A';
  int wrong_count = 0;
  int answer_count = 0;
  qb::ParticleSystem* burst_particle = nullptr;
  qb::Color4F burst_colours[4][2];  // per balloon colour 1..4: start, end
  qb::SkeletonAnimation* answer_skeleton = nullptr;
  qb::SkeletonAnimation* birds[3] = {};
  int selected_balloon = 0;
  qb::Vec2 touch_point;
};
