// The sound action: its clip starts when the action starts and is stopped by id when the action
// stops, on its own and inside spawns, sequences and repeats; copies keep their own ids; an
// action discarded without being stopped leaves its clip playing.
#include "common/SoundAction.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/audio.h"

using namespace qb;

namespace {

// Runs SoundAction on nodes of a live scene and judges it by what the recording audio engine and
// the trace report. The fixture gives the clips fixed lengths and hooks onTrace, so that trace
// lines are stored with the director's frame number. framesOf turns that timeline into frame
// lists, which the tests subtract to measure time in frames. Tests that read an action's id after
// it has finished hold the action in a RefPtr. Playbacks are told apart by engine id, so
// playing(id) answers for one playback and not for a file name.
class SoundActionTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    audio_ = installRecordingAudio();
    for (const char* clip : {"Put_Sound.ogg", "spray.ogg", "short.ogg", "other.ogg"}) writeAsset(clip);
    // The lengths set against the actions' durations show who ended a clip: Put_Sound.ogg (1 s)
    // outlasts a 0.29 s action, so its early end is the action's stop, while short.ogg (0.1 s)
    // ends by itself inside a 0.5 s action.
    audio_->lengths = {{"Put_Sound.ogg", 1.0f}, {"spray.ogg", 2.0f}, {"short.ogg", 0.1f}, {"other.ogg", 5.0f}};
    // Every trace line with the frame it was recorded in.
    onTrace = [this](const std::string& line) { timeline_.push_back({director()->getTotalFrames(), line}); };
    runScene(Scene::create());
    node_ = Node::create();
    director()->getRunningScene()->addChild(node_);
  }
  // Frames at which trace lines starting with `prefix` were recorded.
  std::vector<uint64_t> framesOf(const std::string& prefix) const {
    std::vector<uint64_t> out;
    // rfind from position 0 can match only at the start, so this is a prefix test: "sound stop"
    // finds "sound stop id=3". Two matches in one frame give that frame twice.
    for (const auto& [frame, line] : timeline_)
      if (line.rfind(prefix, 0) == 0) out.push_back(frame);
    return out;
  }
  bool playing(unsigned id) const { return AudioEngine::getInstance()->isEffectPlaying(id); }

  RecordingAudio* audio_ = nullptr;
  Node* node_ = nullptr;
  std::vector<std::pair<uint64_t, std::string>> timeline_;
};

TEST_F(SoundActionTest, CreateKeepsFileAndDurationAndStartsWithoutId) {
  SoundAction* a = SoundAction::create("Panel Entry.ogg", 0.5f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getFileName(), "Panel Entry.ogg");
  // 0.5 and 1.5 are exact in binary, so the float durations survive the widening to double and can
  // be compared exactly.
  EXPECT_DOUBLE_EQ(a->getDuration(), 0.5f);
  EXPECT_EQ(a->getID(), 0u);
  EXPECT_TRUE(a->init("other.ogg", 1.5f));
  EXPECT_EQ(a->getFileName(), "other.ogg");
  EXPECT_DOUBLE_EQ(a->getDuration(), 1.5);
}

TEST_F(SoundActionTest, ClipGoesWithTheMoveInASpawn) {
  node_->setPosition(0, 0);
  // A place the move never passes, so the position check below fails if no stop is traced.
  Vec2 atStop(-1, -1);
  // This replaces the fixture's hook, so it must go on filling timeline_ or framesOf would find
  // nothing.
  onTrace = [&](const std::string& line) {
    if (line.rfind("sound stop", 0) == 0) atStop = node_->getPosition();
    timeline_.push_back({director()->getTotalFrames(), line});
  };
  node_->runAction(Spawn::create(MoveTo::create(0.29, Vec2(290, 0)), SoundAction::create("Put_Sound.ogg", 0.29f),
                                 nullptr));
  advance(1.0);
  ASSERT_EQ(framesOf("sound effect Put_Sound.ogg").size(), 1u) << traceText();
  ASSERT_EQ(framesOf("sound stop").size(), 1u) << "the 1 s clip is cut\n" << traceText();
  // The stop comes in the frame that finishes the move (0.29 s is 17.4 frames: the 18th frame).
  EXPECT_EQ(framesOf("sound stop")[0] - framesOf("sound effect Put_Sound.ogg")[0], 18u);
  // The node has already reached the end of its move when the stop is traced.
  EXPECT_FLOAT_EQ(atStop.x, 290.0f);
  EXPECT_EQ(audio_->count("start", "Put_Sound.ogg"), 1);
  EXPECT_EQ(audio_->count("stop"), 1);
}

TEST_F(SoundActionTest, RepeatOfTwoPassesPlaysTwice) {
  RefPtr<SoundAction> spray = SoundAction::create("spray.ogg", 0.84f);  // kept past the repeat's end
  node_->runAction(Repeat::create(spray.get(), 2));
  advance(3.0);
  std::vector<uint64_t> starts = framesOf("sound effect spray.ogg");
  std::vector<uint64_t> stops = framesOf("sound stop");
  ASSERT_EQ(starts.size(), 2u) << traceText();
  ASSERT_EQ(stops.size(), 2u) << traceText();
  // 0.84 s apart (50.4 frames), the first pass's clip stopped before the second starts.
  EXPECT_NEAR(double(starts[1] - starts[0]), 0.84 * 60, 1.0);
  // Both may fall in the same frame, hence "not later"; the list of trace lines below settles the
  // order within it.
  EXPECT_LE(stops[0], starts[1]);
  std::vector<std::string> sounds;
  for (const std::string& l : traceLines())
    if (l.rfind("sound ", 0) == 0) sounds.push_back(l);
  ASSERT_EQ(sounds.size(), 4u);
  // The stored id is the last pass's. No other clip plays in this test, so the first pass had the
  // id one lower: with 2 stored, the expected ids run 1, 1, 2, 2.
  const std::string second = std::to_string(spray->getID());
  const std::string first = std::to_string(spray->getID() - 1);
  EXPECT_EQ(sounds, (std::vector<std::string>{"sound effect spray.ogg id=" + first, "sound stop id=" + first,
                                              "sound effect spray.ogg id=" + second, "sound stop id=" + second}))
      << "each pass stops its own clip; each start replaces the stored id";
}

TEST_F(SoundActionTest, CopiesKeepTheirOwnIds) {
  RefPtr<SoundAction> original = SoundAction::create("other.ogg", 1.0f);
  const struct {
    const char* how;
    RefPtr<SoundAction> copy;
  } copies[] = {{"clone", original->clone()}, {"reverse", original->reverse()}};
  for (const auto& c : copies) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(c.copy->getFileName(), "other.ogg");
    EXPECT_DOUBLE_EQ(c.copy->getDuration(), 1.0);
    EXPECT_EQ(c.copy->getID(), 0u);
  }
  // The copies run shorter: each stops its own clip and leaves the original's playing.
  Node* other = Node::create();
  director()->getRunningScene()->addChild(other);
  node_->runAction(original.get());
  other->runAction(Sequence::create(copies[0].copy.get(), nullptr));
  // A frame passes so that the clone inside the Sequence has started and has its id before the ids
  // are read.
  tick();
  // Started by hand and not through runAction, so the test itself chooses when this copy stops.
  copies[1].copy->startWithTarget(other);
  const unsigned ids[] = {original->getID(), copies[0].copy->getID(), copies[1].copy->getID()};
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[0], ids[2]);
  EXPECT_NE(ids[1], ids[2]);
  copies[1].copy->stop();
  EXPECT_FALSE(playing(ids[2]));
  EXPECT_TRUE(playing(ids[0]));
  EXPECT_TRUE(playing(ids[1]));
  // The clip lasts 5 s, so silence after about one second comes from the actions' own stops.
  advance(1.0);
  EXPECT_FALSE(playing(ids[0]));
  EXPECT_FALSE(playing(ids[1]));
}

TEST_F(SoundActionTest, StopAfterTheClipEndedChangesNothingElse) {
  // A witness clip of 5 s: it must still play at the end, which shows that the late stop hit
  // nothing else.
  unsigned longClip = AudioEngine::getInstance()->playEffect("other.ogg");
  RefPtr<SoundAction> a = SoundAction::create("short.ogg", 0.5f);
  node_->runAction(a.get());
  advance(0.2);
  const unsigned id = a->getID();
  EXPECT_FALSE(playing(id)) << "the 0.1 s clip has ended by itself";
  const int stopsBefore = audio_->count("stop");
  // 0.7 s in all, past the action's 0.5 s, so its stop has come by now.
  advance(0.5);
  EXPECT_EQ(audio_->count("stop"), stopsBefore) << "no clip of another id is stopped";
  EXPECT_TRUE(playing(longClip));
  EXPECT_EQ(a->getID(), id);
}

TEST_F(SoundActionTest, DiscardedActionsLeaveTheirClipPlaying) {
  const struct {
    const char* how;
    std::function<void(Node*)> discard;
  } cases[] = {
      {"stopAllActions", [](Node* n) { n->stopAllActions(); }},
      {"removed node", [](Node* n) { n->removeFromParent(); }},
      {"released scene", [](Node*) { Director::getInstance()->replaceScene(Scene::create()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Node* n = Node::create();
    director()->getRunningScene()->addChild(n);
    RefPtr<SoundAction> a = SoundAction::create("other.ogg", 1.0f);
    n->runAction(a.get());
    // Three frames are about 0.05 s of a 1 s action, so it is discarded while unfinished, and the
    // 5 s clip cannot have run out by the last check.
    tick(3);
    const unsigned id = a->getID();
    ASSERT_TRUE(playing(id));
    const int stops = audio_->count("stop");
    c.discard(n);
    tick(3);
    EXPECT_TRUE(playing(id));
    EXPECT_EQ(audio_->count("stop"), stops);
  }
}

TEST_F(SoundActionTest, MissingOrSilencedClipStillLastsItsDuration) {
  const struct {
    const char* file;
    float effectsVolume;
  } cases[] = {{"no such clip.ogg", 1.0f}, {"Put_Sound.ogg", 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Set on each turn, because the two cases need different volumes.
    AudioEngine::getInstance()->setEffectsVolume(c.effectsVolume);
    clearTrace();
    bool done = false;
    node_->runAction(Sequence::create(SoundAction::create(c.file, 0.5f), CallFunc::create([&done] { done = true; }),
                                      nullptr));
    // 0.45 s and then 0.55 s bracket the 0.5 s duration, so the callback may come neither early
    // nor late.
    advance(0.45);
    EXPECT_FALSE(done);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{c.file}) << "the clip is asked for all the same";
    advance(0.1);
    EXPECT_TRUE(done);
  }
}

}  // namespace
