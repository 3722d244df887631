/*
 * Runs an endless balloon-popping letter game on one layer. init builds the scenery, panel and
 * letter board, then schedules create_ballon, which adds a balloon to the table, gives it a letter
 * and sends it upwards. A touch looks through the table for a balloon and compares its node name
 * with that of target_label, so names, not label texts, decide right and wrong. A right pop goes
 * through coin_add, a wrong one empties a life bar or, once the bars are used up, stops the
 * schedule. Balloons stay in the table after they are popped or have risen out of view.
 */
#include "rooms/classroom/classroom_ballon_mini_game.h"

#include <string>

#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/progress_timer.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

const char* const kFont = "FRAMDCN.TTF";
constexpr float kTopY = 1500;  // where rising balloons end, off the screen

Label* whiteLabel(const std::string& text, float size) {
  Label* l = Label::createWithTTF(text, kFont, size);
  l->setTextColor(Color4B::WHITE);
  return l;
}

// Turns a character code into a one-letter string: 65 gives "A". It is used for both label texts
// and node names, which keeps the two comparable.
std::string letterText(int letter) {
  char text[2] = {static_cast<char>(letter), '\0'};
  return text;
}

// Scale to 1.1 times the design scale in 0.2 s and back in 0.2 s.
FiniteTimeAction* pulse(const Design& d) { return pop_scaling(d.fx, d.fy); }

}  // namespace

Scene* classroom_ballon_mini_game::createScene() { return scene_frame::create_scene<classroom_ballon_mini_game>(); }

classroom_ballon_mini_game::~classroom_ballon_mini_game() = default;

bool classroom_ballon_mini_game::init() {
  if (!Layer::init()) return false;
  const Design d;
  coins = 0;
  background = add_sprite(this, "ballon_bg.png", Vec2(512, 384));
  trees[0] = add_sprite(this, "ballon_tree_1.png", Vec2(34, 173));
  trees[1] = add_sprite(this, "ballon_tree_2.png", Vec2(1002, 103));

  // Clouds drift right for ever, each jumping back to its own restart point.
  const struct {
    Vec2 start;
    float seconds;
    Vec2 restart;
    float scale;
  } cloudPaths[3] = {{{-136, 690}, 20, {-100, 690}, 1.0f}, {{-336, 660}, 25, {-150, 660}, 0.9f},
                     {{-636, 630}, 30, {-50, 630}, 0.8f}};
  // MoveTo has a fixed duration, so the first lap runs faster than later ones. The third cloud
  // covers 2136 units in 30 s from -636, but only 1550 in the same time once it restarts from -50.
  for (int c = 0; c < 3; ++c) {
    const auto& p = cloudPaths[c];
    cloud_starts[c] = d.at(p.start.x, p.start.y);
    clouds[c] = Sprite::create("ballon_view_cloud.png");
    clouds[c]->setScale(d.fx * p.scale, d.fy * p.scale);
    clouds[c]->setPosition(cloud_starts[c]);
    addChild(clouds[c]);
    clouds[c]->runAction(RepeatForever::create(Sequence::create(
        MoveTo::create(p.seconds, d.at(1500, p.start.y)), qb::Place::create(d.at(p.restart.x, p.restart.y)), nullptr)));
  }

  const Vec2 spawns[3] = {{1174, 610}, {1224, 645}, {1274, 680}};
  for (int b = 0; b < 3; ++b) bird_spawns[b] = d.at(spawns[b].x, spawns[b].y);
  for (int b = 0; b < 3; ++b) {
    SkeletonAnimation* bird = SkeletonAnimation::createWithJsonFile("Birds.json", "Birds.atlas", 1.0f);
    birds[b] = bird;
    bird->setPosition(bird_spawns[b]);
    bird->setToSetupPose();
    bird->clearTracks();
    // The draw divided by 2 to the power 32 lies between 0 and 1, so each bird gets a scale
    // between 0.1 and 0.2 of the design scale.
    const float m = 0.1f + 0.1f * float(double(Random::randU32()) / 4294967295.0);
    bird->setScale(d.fx * m, d.fy * m);
    addChild(bird, 2);
    // Drawn once per bird: it repeats the same flight for ever.
    const int wait = Random::randInt(0, 2);
    const int seconds = Random::randInt(8, 14);
    // Long enough to leave the view from any spawn: the rightmost starts at 1274, and the shortest
    // flight of 1350 still ends at -76.
    const int distance = Random::randInt(1350, 1500);
    const int spawn = Random::randInt(0, 2);
    bird->runAction(RepeatForever::create(Sequence::create(DelayTime::create(wait),
                                                           MoveBy::create(seconds, Vec2(-distance * d.fx, 0)),
                                                           MoveTo::create(0, bird_spawns[spawn]), nullptr)));
    bird->setAnimation(0, b == 1 ? "Fly_EB" : "Fly", true);
  }

  top_panel = add_sprite(this, "ballon_top_panel.png", Vec2(512, 1200), Placement().atZ(2));
  // The panel drops in from above within 0.5 s. The speed, coin and life nodes are its children,
  // so they ride along and their positions are in the panel's own space.
  top_panel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.5, d.at(512, 730))),
                                     SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  speed_back = Sprite::create("ballon_speed_back.png");
  speed_back->setPosition(853, -44);
  // The negative z order draws it behind the panel.
  top_panel->addChild(speed_back, -1);
  speed_label = whiteLabel("1x", 50);
  speed_label->setPosition(857, -65);
  top_panel->addChild(speed_label, 30);
  coin_back = Sprite::create("ballon_coin_back.png");
  coin_back->setPosition(853, 41);
  top_panel->addChild(coin_back, 0);
  coin_image = Sprite::create("ballon_coin_img.png");
  coin_image->setPosition(791, 42);
  top_panel->addChild(coin_image, 0);
  coin_label = whiteLabel(std::to_string(coins), 50);
  coin_label->setPosition(869, 42);
  top_panel->addChild(coin_label, 30);

  const float lifeX[kLives] = {282, 367, 452, 537, 622};
  for (int i = 0; i < kLives; ++i) {
    LifeMarker& life = life_markers[i];
    life.back = Sprite::create("life_back.png");
    life.back->setPosition(lifeX[i], 39);
    top_panel->addChild(life.back);
    life.bar = ProgressTimer::create(Sprite::create("life_front.png"));
    life.bar->setType(ProgressTimer::Type::BAR);
    life.bar->setMidpoint(Vec2(0.5f, 0));
    life.bar->setBarChangeRate(Vec2(0, 1));  // fills from the bottom up
    life.bar->setPosition(lifeX[i], 39);
    top_panel->addChild(life.bar);
    // Waits for the 0.5 s drop of the panel, then fills the bar over another 0.5 s. A full bar is
    // a life still held.
    life.bar->runAction(Sequence::create(DelayTime::create(0.5), ProgressTo::create(0.5, 100), nullptr));
  }

  pause_sprite = add_sprite(this, "ballon_pause.png", Vec2(-300, 734), Placement().atZ(3));
  pause_sprite->runAction(Sequence::create(DelayTime::create(0.5), MoveTo::create(0.5, d.at(75, 734)), nullptr));
  letter_board = add_sprite(this, "ballon_hint_board.png", Vec2(-300, 346), Placement().atZ(3));
  letter_board->runAction(Sequence::create(DelayTime::create(0.5), MoveTo::create(0.5, d.at(86, 346)), nullptr));

  // Drawn before the first balloon is made, since create_ballon compares its candidate with this
  // letter.
  target_letter = Random::randInt('A', 'Z');
  target_label = whiteLabel(letterText(target_letter), 100);
  const Size boardSize = letter_board->getContentSize();
  target_label->setPosition(boardSize.width * 0.5f, boardSize.height / 1.4f);
  target_label->enableOutline(Color4B::BLACK, 2);
  // The name is what a pop is checked against, so it has to change together with the text, as
  // change_answer does.
  target_label->setName(letterText(target_letter));
  letter_board->addChild(target_label);
  target_label->runAction(RepeatForever::create(pulse(d)));

  burst_particle = ParticleSystem::create("ballon_orange.plist");
  burst_particle->setScale(d.fx, d.fy);
  addChild(burst_particle, 30);
  // Keeps the burst quiet until a pop calls resetSystem. This one system serves all pops, so a new
  // pop moves it and restarts it.
  burst_particle->stopSystem();

  answer_skeleton = SkeletonAnimation::createWithJsonFile("PX_Right.json", "PX_Right.atlas", 1.0f);
  addChild(answer_skeleton, 10);
  answer_skeleton->setAnimation(0, "Not_Show", false);

  // Row 0 belongs to balloon colour 1 and row 3 to colour 4; onTouchesBegan reads the row at
  // colour - 1.
  burst_colours[0][0] = Color4F(1, 0.5410f, 0.8473f, 1);
  burst_colours[0][1] = Color4F(1, 0.5410f, 0.8473f, 1);
  burst_colours[1][0] = Color4F(1, 0.1491f, 0, 1);
  burst_colours[1][1] = Color4F(1, 0.4933f, 0.4740f, 1);
  burst_colours[2][0] = Color4F(1, 0.5781f, 0, 1);
  burst_colours[2][1] = Color4F(1, 0.5781f, 0, 0.4616f);
  burst_colours[3][0] = Color4F(0.8447f, 0.5146f, 1, 1);
  burst_colours[3][1] = Color4F(0.5819f, 0.2157f, 1, 1);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);

  schedule(&classroom_ballon_mini_game::create_ballon, 1.5f);
  return true;
}

void classroom_ballon_mini_game::create_ballon(float) {
  // The table is full after 4999 balloons (about two hours without six wrong pops): stop making them.
  if (balloon_count >= kBalloonTable - 1) {
    logOnce("ballon.table", "balloon table full after %d balloons: no more balloons", balloon_count);
    unschedule(&classroom_ballon_mini_game::create_ballon);
    return;
  }
  const Design d;
  // Counting up before storing puts the first balloon at index 1, so balloon_count is also the
  // index of the newest balloon.
  ++balloon_count;
  log("ballon_count is %d", balloon_count);
  balloon_colour = Random::randInt(1, 4);
  Sprite* balloon = Sprite::create(numbered("minigame_ballon_%d.png", balloon_colour));
  balloons[balloon_count] = balloon;
  const float x = float(Random::randInt(233, 766));
  balloon->setPosition(x, -200 * d.fy);
  balloon->setScale(d.fx, d.fy);
  addChild(balloon, 1);
  // The tag keeps the colour number so that a later pop can choose the burst colours;
  // balloon_colour only holds that of the newest balloon.
  balloon->setTag(balloon_colour);

  candidate_letter = Random::randInt('A', 'Z');
  Label* label = Label::createWithTTF("", kFont, 80);
  const Size size = balloon->getContentSize();
  label->setPosition(size.width * 0.5f, size.height * 0.5f + 40);
  label->setTextColor(Color4B::WHITE);
  label->enableOutline(Color4B::BLACK, 2);
  balloon->addChild(label, 1);
  const int flip = Random::randInt(1, 2);
  // Half the balloons get the wanted letter outright, and one in 26 of the rest draws it by
  // chance. Together that is 1/2 + 1/52, or about 52 percent.
  if (flip == 1 || candidate_letter == target_letter) {
    label->setString(letterText(target_letter));
    balloon->setName(letterText(target_letter));
    // Counts balloons made with the wanted letter, whether or not they are popped.
    ++answer_count;
    log("total_time_ans_generate %d", answer_count);
  } else {
    label->setString(letterText(candidate_letter));
    balloon->setName(letterText(candidate_letter));
  }
  // The sixth such balloon brings a new wanted letter, but balloons already made keep theirs. If K
  // changes to R, the K balloons still rising, including the one just made, now count as wrong
  // pops. The draw can also give the same letter again.
  if (answer_count == 6) {
    change_answer();
    answer_count = 0;
  }

  // The rise time drops by a second after every 15 balloons, down to 6 s from the 61st on. Only
  // the balloon being made uses the new value; those in the air keep their pace. The first step
  // sets no text because init has already written "1x".
  if (balloon_count <= 15) {
    rise_seconds = 10;
  } else if (balloon_count <= 30) {
    rise_seconds = 9;
    speed_label->setString("2x");
  } else if (balloon_count <= 45) {
    rise_seconds = 8;
    speed_label->setString("3x");
  } else if (balloon_count <= 60) {
    rise_seconds = 7;
    speed_label->setString("4x");
  } else {
    rise_seconds = 6;
    speed_label->setString("5x");
  }
  balloon->stopAllActions();
  balloon->runAction(MoveTo::create(rise_seconds, Vec2(x, kTopY)));
}

void classroom_ballon_mini_game::change_answer() {
  // A plain draw over A to Z that does not exclude the current letter.
  target_letter = Random::randInt('A', 'Z');
  target_label->setString(letterText(target_letter));
  target_label->setName(letterText(target_letter));
}

// Restarts the newest balloon with the rise time of a level: level 1 gives 10 s and level 5 gives
// 6 s, the same steps as in create_ballon. Any other level keeps the current time. The balloon
// takes the full time for whatever distance is left, so it slows down if it is already high. The
// next create_ballon sets rise_seconds again from the balloon count.
void classroom_ballon_mini_game::ballon_action(int level) {
  if (level >= 1 && level <= 5) rise_seconds = 11 - level;
  Sprite* newest = balloons[balloon_count];
  if (!newest) return;  // no balloon yet
  newest->stopAllActions();
  newest->runAction(MoveTo::create(rise_seconds, Vec2(newest->getPositionX(), kTopY)));
}

bool classroom_ballon_mini_game::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Only touches strictly between heights 100 and 645 can pop. This also keeps out balloons that
  // have finished their rise, which stay visible in the table at kTopY.
  if (!(touch_point.y > 100 && touch_point.y < 645)) return true;
  const Design d;
  // Goes from the newest to the oldest. Balloons share one z order, so a later one is drawn on
  // top, and where two overlap the upper one is popped. The break at the end limits a touch to one
  // balloon.
  for (int i = balloon_count; i >= 1; --i) {
    Sprite* balloon = balloons[i];
    if (!balloon || !balloon->isVisible()) continue;
    const Rect box = balloon->getBoundingBox();
    // The hit area starts at the left edge of the balloon and reaches from 25 below its middle to
    // 150 scaled units above that. With a middle at 400 and d.fy of 1 it spans 375 to 525, so
    // touches on the lower part do not count.
    const Rect hit(box.getMinX(), box.getMidY() - 25, 120 * d.fx, 150 * d.fy);
    if (!hit.containsPoint(touch_point)) continue;
    // Has to be set before coin_add, which finds the popped balloon through it.
    selected_balloon = i;
    log("intersect..........");

    // Stops the rise so that the balloon shrinks on the spot. The final Hide is what makes later
    // searches skip it.
    balloon->stopAllActions();
    balloon->runAction(Sequence::create(pop_scaling(d.fx, d.fy), ScaleTo::create(0.2, 0), Hide::create(), nullptr));
    const int colour = balloon->getTag();
    burst_particle->setPosition(balloon->getPositionX(), balloon->getPositionY() + 40);
    // The tag becomes an array index, so a value outside 1 to 4 leaves the burst with its previous
    // colours.
    if (colour >= 1 && colour <= 4) {
      burst_particle->setStartColor(burst_colours[colour - 1][0]);
      burst_particle->setEndColor(burst_colours[colour - 1][1]);
    }
    burst_particle->resetSystem();

    if (balloon->getName() == target_label->getName()) {
      appriciation();
      coin_add();
    } else {
      ++wrong_count;
      // The first wrong pop empties bar 0, the leftmost, and the fifth empties bar 4. The sixth
      // and later ones go to the else branch, which keeps the bar index in range.
      if (wrong_count <= kLives) {
        wrong_appriciation();
        answer_skeleton->setPosition(balloon->getPositionX(), balloon->getPositionY() + 10);
        answer_skeleton->setAnimation(0, "Wrong", false);
        life_markers[wrong_count - 1].bar->runAction(
            Sequence::create(DelayTime::create(0.5), ProgressTo::create(0.5, 0), nullptr));
      } else {
        log("level failed");
        // Stops new balloons only. Those in the air go on rising and can still be popped, for
        // coins too.
        unschedule(&classroom_ballon_mini_game::create_ballon);
      }
    }
    break;
  }
  return true;
}

void classroom_ballon_mini_game::coin_add() {
  const Design d;
  Sprite* balloon = balloons[selected_balloon];
  if (!balloon) return;
  // Each right pop gets its own particle node, so several can be in flight at once; each removes
  // itself at the end of its sequence.
  ParticleSystem* coin = ParticleSystem::create("CoinFollower.plist");
  coin->setPosition(balloon->getPositionX(), balloon->getPositionY() + 10);
  coin->setVisible(false);
  addChild(coin, 22);
  coin->runAction(Sequence::create(CallFunc::create([] { play_effect("Coin collect.ogg"); }), Show::create(),
                                   MoveTo::create(0.8, d.at(800, 737)), CallFunc::create([this, d] {
                                     // The coins are added when the particle arrives, 0.8 s after
                                     // the pop, and to the total at that moment. Two quick pops at
                                     // 10 coins therefore show 15 and then 20.
                                     coins += kCoinsPerRightPop;
                                     coin_label->setString(std::to_string(coins));
                                     coin_image->runAction(pulse(d));
                                   }),
                                   RemoveSelf::create(), nullptr));
}

// Moves and touch ends only record the point; all popping happens when a touch begins.
void classroom_ballon_mini_game::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }
void classroom_ballon_mini_game::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }
void classroom_ballon_mini_game::onKeyReleased(KeyCode, Event*) {}
void classroom_ballon_mini_game::KeyBackOn(float) { setKeypadEnabled(true); }
void classroom_ballon_mini_game::viewScale(float) {}
// Acts on the director's shared event dispatcher, so it turns input on for every listener there,
// and Touch_Disable turns it off just as widely.
void classroom_ballon_mini_game::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void classroom_ballon_mini_game::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void classroom_ballon_mini_game::Tap_Sound() { play_effect("tap button.ogg"); }

void classroom_ballon_mini_game::appriciation() { play_random_appriciation(); }

void classroom_ballon_mini_game::wrong_appriciation() { play_random_wrong_appriciation(); }

void classroom_ballon_mini_game::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
