// Skeletal animation from skeleton JSON exports (the 3.x format, both skin syntaxes) with their text
// texture atlas. `SkeletonData` is the loaded, read-only data, reference counted so that many nodes
// share it; `skel::Skeleton` is one pose of it; `skel::AnimationState` plays animations on tracks and
// poses a skeleton; `SkeletonAnimation` is the scene-graph node that ticks and draws them.
// Edge cases: a missing or broken file loads as nothing (one log line) and the node stays empty with a
// 64 x 64 box at its position; unknown animation names are ignored (one log line); bad indices,
// weights or counts in a file make the whole file broken rather than reaching memory they name.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "qb/node.h"
#include "qb/ref.h"
#include "qb/renderer.h"
#include "qb/texture.h"
#include "qb/types.h"

namespace qb {

class SkeletonData;

namespace skel {

// ---- texture atlas ---------------------------------------------------------------------------

struct AtlasPage {
  std::string name;            // the page image, relative to the atlas file's folder
  int width = 0, height = 0;   // from "size:", else the loaded picture's
  std::string format;
  bool linearMin = true, linearMag = true;
  bool repeatX = false, repeatY = false;
  bool premultiplied = false;  // "pma: true"
  RefPtr<Texture2D> texture;   // null until Atlas::loadTextures
};

struct AtlasRegion {
  std::string name;
  int page = 0;
  int x = 0, y = 0;                       // top-left corner in the page, in pixels (y down)
  int width = 0, height = 0;              // packed size, before the picture was turned for packing
  int degrees = 0;                        // 0, 90, 180 or 270: turned counter-clockwise in the page
  int offsetX = 0, offsetY = 0;           // whitespace stripped at the left and at the bottom
  int originalWidth = 0, originalHeight = 0;
  int index = -1;
  // Texture coordinates of the point (s, t) of the packed picture (s: 0 left .. 1 right,
  // t: 0 top .. 1 bottom), taking the page turn into account.
  void uv(const AtlasPage& page, float s, float t, float& u, float& v) const;
};

class Atlas {
 public:
  static constexpr size_t kMaxPages = 256;
  static constexpr size_t kMaxRegions = 1u << 16;
  static constexpr int kMaxPixels = 1 << 16;  // a page or region side, an offset

  // Parses atlas text (the older "xy/size/orig/offset" keys and the newer "bounds/offsets" keys).
  // False, and an empty atlas, when the text is broken: a key before any page, a number that does
  // not parse or is out of range, a region naming no page, no page at all.
  bool parse(const std::string& text);
  // Loads every page picture through the texture cache (a placeholder when missing); `dir` is the
  // atlas file's folder ("" or ending in '/'). Pages without a size take the picture's.
  void loadTextures(const std::string& dir);
  // The region of that name (the lowest index when there are several), or null.
  const AtlasRegion* findRegion(const std::string& name) const;
  const std::vector<AtlasPage>& getPages() const { return pages_; }
  const std::vector<AtlasRegion>& getRegions() const { return regions_; }
  const AtlasPage& pageOf(const AtlasRegion& r) const { return pages_[size_t(r.page)]; }

 private:
  std::vector<AtlasPage> pages_;
  std::vector<AtlasRegion> regions_;
  std::unordered_map<std::string, size_t> byName_;
};

// ---- setup data ------------------------------------------------------------------------------

// How a bone takes its parent's world transform.
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
  std::string name;
  int index = 0;
  int parent = -1;  // always before this bone in the list; -1 for the root
  float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  TransformMode transform = TransformMode::Normal;
};

struct SlotData {
  std::string name;
  int index = 0;
  int bone = 0;
  Color4F color{1, 1, 1, 1};
  std::string attachment;  // the setup attachment; empty = none
  BlendMode blend = BlendMode::Normal;
};

enum class AttachmentType { Region, Mesh };

// A picture drawn by a slot: a region (a rectangle) or a mesh (triangles, optionally weighted to
// several bones). Geometry is in the bone's space (weighted meshes: in each bone's space), already
// multiplied by the skeleton scale. An attachment whose atlas region is missing draws nothing.
struct Attachment {
  AttachmentType type = AttachmentType::Region;
  std::string name;
  std::string path;  // the atlas region's name
  Color4F color{1, 1, 1, 1};
  const AtlasRegion* region = nullptr;
  const Texture2D* texture = nullptr;
  float width = 0, height = 0;

  // Region: corners bottom-left, bottom-right, top-right, top-left (x, y pairs) and their texture
  // coordinates.
  float corners[8] = {};
  float cornerUVs[8] = {};
  // Region placement as written (for the corners): offset, rotation (degrees), scale.
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;

  // Mesh.
  int vertexCount = 0;
  std::vector<float> regionUVs;      // as in the file: 0..1 within the region
  std::vector<float> uvs;            // texture coordinates
  std::vector<uint16_t> triangles;
  // Unweighted: x, y per vertex. Weighted: x, y, weight per bone influence.
  std::vector<float> vertices;
  // Weighted only: per vertex, the influence count then that many bone indices. Empty = unweighted.
  std::vector<int> bones;
  int hull = 0;
  // The attachment whose deform keys this one follows (itself, or a linked mesh's parent).
  const Attachment* deformSource = this;

  bool isWeighted() const { return !bones.empty(); }
  // Number of floats a deform key holds for this mesh.
  size_t deformLength() const { return isWeighted() ? vertices.size() / 3 * 2 : vertices.size(); }
  bool drawable() const { return region != nullptr; }
};

struct Skin {
  std::string name;
  // Per slot index: attachment name -> attachment (owned by the SkeletonData).
  std::vector<std::unordered_map<std::string, const Attachment*>> attachments;
  const Attachment* find(int slot, const std::string& name) const;
};

// How a keyed value goes from one key to the next. Bezier control points are in 0..1: x is the
// fraction of the time between the keys, y the fraction of the change of value.
struct Curve {
  enum Kind : uint8_t { Linear, Stepped, Bezier };
  Kind kind = Linear;
  float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
  // The fraction of the change reached at time fraction p (0..1).
  float apply(float p) const;
};

enum class BoneProperty { Rotate, Translate, Scale, Shear };

struct BoneTimeline {
  int bone = 0;
  BoneProperty property = BoneProperty::Rotate;
  std::vector<float> times;
  std::vector<float> values;  // 1 per key (rotate: degrees) or 2 (x, y)
  std::vector<Curve> curves;  // from key i to key i + 1
};

struct ColorTimeline {
  int slot = 0;
  std::vector<float> times;
  std::vector<Color4F> colors;
  std::vector<Curve> curves;
};

struct AttachmentTimeline {
  int slot = 0;
  std::vector<float> times;
  std::vector<std::string> names;  // empty = no attachment
};

// One deform key: the offsets it adds to the setup vertices, as the file lists them. Floats before
// `offset` and after the listed ones are 0, so a key that lists nothing holds nothing.
struct DeformKey {
  uint32_t offset = 0;
  std::vector<float> values;
  float at(size_t i) const { return i >= offset && i - offset < values.size() ? values[i - offset] : 0.0f; }
};

struct DeformTimeline {
  int slot = 0;
  const Attachment* attachment = nullptr;
  size_t length = 0;  // the mesh's deformLength(): the floats every key stands for
  std::vector<float> times;
  std::vector<DeformKey> keys;
  std::vector<Curve> curves;
};

struct DrawOrderTimeline {
  std::vector<float> times;
  std::vector<std::vector<int>> orders;  // slot indices in draw order; empty = the setup order
};

class Skeleton;

struct Animation {
  std::string name;
  float duration = 0;  // the last key time of all its timelines (ignored kinds included)
  std::vector<BoneTimeline> bones;
  std::vector<ColorTimeline> colors;
  std::vector<AttachmentTimeline> attachments;
  std::vector<DeformTimeline> deforms;
  std::vector<DrawOrderTimeline> drawOrders;

  // Poses `s` at `time` (already wrapped into the animation). Before a timeline's first key its
  // property takes the setup value; after the last key, the last value.
  void apply(Skeleton& s, float time) const;
  // Puts every property this animation keys back to the setup pose.
  void resetKeyed(Skeleton& s) const;
};

// ---- pose ------------------------------------------------------------------------------------

struct Bone {
  const BoneData* data = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  // World transform (skeleton space): p' = (m00 x + m01 y + worldX, m10 x + m11 y + worldY).
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1, worldX = 0, worldY = 0;
  Vec2 localToWorld(Vec2 p) const { return {m00 * p.x + m01 * p.y + worldX, m10 * p.x + m11 * p.y + worldY}; }
  void setToSetupPose();
};

struct Slot {
  const SlotData* data = nullptr;
  Color4F color{1, 1, 1, 1};  // alpha 0 hides the attachment (not drawn, not in the box)
  const Attachment* attachment = nullptr;
  std::vector<float> deform;  // empty = the attachment's setup vertices
  const std::string& getName() const { return data->name; }
  void setColor(const Color4F& c) { color = c; }
  const Color4F& getColor() const { return color; }
  // Changes the attachment; a new attachment drops the deform.
  void setAttachment(const Attachment* a);
  // True when the attachment would draw something: it has a region and a visible alpha.
  bool isShown() const;
};

class Skeleton {
 public:
  explicit Skeleton(SkeletonData* data);  // keeps a reference to the data
  ~Skeleton();
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  void setToSetupPose() { setBonesToSetupPose(); setSlotsToSetupPose(); }
  void setBonesToSetupPose();
  void setSlotsToSetupPose();  // colours, attachments, draw order
  void updateWorldTransform();

  Bone* findBone(const std::string& name);
  Slot* findSlot(const std::string& name);
  std::vector<Bone>& getBones() { return bones_; }
  std::vector<Slot>& getSlots() { return slots_; }
  const std::vector<Slot>& getSlots() const { return slots_; }
  std::vector<int>& getDrawOrder() { return drawOrder_; }
  const std::vector<int>& getDrawOrder() const { return drawOrder_; }
  SkeletonData* getData() const { return data_; }
  // The slot's attachment of that name in the default skin; null when it has none.
  const Attachment* getAttachment(int slot, const std::string& name) const;

  // Positions (x, y pairs, skeleton space) of the slot's attachment: 4 for a region, one per
  // vertex for a mesh. Returns the vertex count; 0 when the slot shows no attachment.
  size_t computeWorldVertices(const Slot& slot, std::vector<float>& out) const;
  // The box of every shown attachment in skeleton space; false when nothing shows.
  bool getBounds(Rect& out) const;

 private:
  SkeletonData* data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::vector<int> drawOrder_;
};

// ---- animation state -------------------------------------------------------------------------

// One animation playing (or waiting) on a track. Valid until it is replaced, cleared or ended by
// the entry after it.
class TrackEntry {
 public:
  const Animation* getAnimation() const { return animation_; }
  const std::string& getAnimationName() const { return animation_->name; }
  bool getLoop() const { return loop_; }
  // Seconds after the previous entry's start at which this one starts (queued entries).
  float getDelay() const { return float(delay_); }
  // Seconds this entry has played.
  float getTrackTime() const { return float(trackTime_); }
  // The time inside the animation: wrapped for loops, held at the end otherwise.
  float getAnimationTime() const;

 private:
  friend class AnimationState;
  const Animation* animation_ = nullptr;
  bool loop_ = false;
  // Kept in double so that a pass of frames adds up to the pass's end exactly enough.
  double delay_ = 0;
  double trackTime_ = 0;
  double wait_ = 0;  // an entry added with a delay to an empty track waits this long first
};

class AnimationState {
 public:
  static constexpr int kMaxTracks = 16;

  explicit AnimationState(SkeletonData* data);  // keeps a reference to the data
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  // Plays `name` at once on `track`, dropping what played and what was queued there. Null (and one
  // log line) for an unknown name or a track out of range; the track is then left as it was.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  // Queues `name` after the track's last entry. delay > 0: seconds after that entry starts. delay
  // <= 0: when that entry ends (a looping one: when the pass it is in at this call ends), plus the
  // delay. On an empty track it plays at once (after `delay` when positive).
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
  TrackEntry* getCurrent(int track) const;
  // Stops the tracks; the pose stays as it is.
  void clearTracks();
  void clearTrack(int track);

  // Advances every track by dt × time scale, starting queued entries when they are due.
  void update(float dt);
  // Poses the skeleton from every track, lower tracks first.
  void apply(Skeleton& skeleton);

  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }
  SkeletonData* getData() const { return data_; }

 private:
  struct Track {
    std::unique_ptr<TrackEntry> current;
    std::deque<std::unique_ptr<TrackEntry>> queue;
  };
  const Animation* findAnimation(const std::string& name) const;
  void replaceCurrent(Track& t, std::unique_ptr<TrackEntry> next);

  SkeletonData* data_;
  std::vector<Track> tracks_;
  std::vector<const Animation*> outgoing_;  // animations whose keyed properties go back to setup
  float timeScale_ = 1;
};

}  // namespace skel

// The loaded skeleton: bones, slots, skins with their attachments, animations, and the atlas.
// Never changed after loading; nodes keep a reference, and data loaded from files is shared.
class SkeletonData : public Ref {
 public:
  static constexpr size_t kMaxBones = 2048;
  static constexpr size_t kMaxSlots = 2048;
  static constexpr size_t kMaxSkins = 256;
  static constexpr size_t kMaxAnimations = 4096;
  static constexpr size_t kMaxMeshVertices = 0xFFFF;
  // What a file's data may take in memory: kDataBytesPerFileByte per byte of JSON plus
  // kDataBaseBytes, never more than kMaxDataBytes. Real files take a few bytes per byte; a file
  // that would take more (copies of large meshes, keys that stand for whole meshes) is broken.
  static constexpr size_t kDataBytesPerFileByte = 32;
  static constexpr size_t kDataBaseBytes = 16u << 20;
  static constexpr size_t kMaxDataBytes = 256u << 20;

  // Loads a JSON skeleton and its atlas (asset names or full paths) at `scale`; the page pictures
  // load through the texture cache. Null and one log line when a file is missing or broken.
  // Each pair of files is read and parsed once per scale (a broken or unreadable pair too: it stays
  // null) and later calls share that data, until it is forgotten; a missing file is looked for again
  // each time. The data returned is autoreleased, so it lasts the frame even if forgotten meanwhile.
  static SkeletonData* createFromFiles(const std::string& jsonFile, const std::string& atlasFile,
                                       float scale = 1.0f);
  // Forgets every loaded file (Director::reset); nodes holding data keep it, and the next load
  // reads the files again.
  static void forgetLoadedFiles();
  // Forgets the loaded files no node holds and the broken ones (the texture cache's purges call it,
  // so that the pictures of skeletons no longer shown can go, and a mended file is read again).
  static void forgetUnusedLoadedFiles();
  // The same from texts. `atlasDir` is where the page pictures are ("" or ending in '/');
  // `loadTextures` false skips the pictures (tests, fuzzing). Autoreleased; null when broken, with
  // the reason in `error` when given. Broken data is not logged here; regions missing from the
  // atlas are (once each), when the pictures load.
  static SkeletonData* createFromText(const std::string& json, const std::string& atlasText, float scale,
                                      const std::string& atlasDir, bool loadTextures,
                                      std::string* error = nullptr);

  const std::string& getName() const { return name_; }  // the JSON file it came from
  const std::string& getVersion() const { return version_; }
  float getWidth() const { return width_; }
  float getHeight() const { return height_; }
  const std::vector<skel::BoneData>& getBones() const { return bones_; }
  const std::vector<skel::SlotData>& getSlots() const { return slots_; }
  const std::vector<skel::Skin>& getSkins() const { return skins_; }
  const skel::Skin* getDefaultSkin() const { return defaultSkin_; }
  const std::vector<skel::Animation>& getAnimations() const { return animations_; }
  const skel::Animation* findAnimation(const std::string& name) const;
  int findBone(const std::string& name) const;  // -1 when absent
  int findSlot(const std::string& name) const;
  const skel::Atlas& getAtlas() const { return *atlas_; }

 protected:
  SkeletonData();
  ~SkeletonData() override;

 private:
  friend struct SkeletonJsonReader;
  std::string name_, version_;
  float width_ = 0, height_ = 0;
  std::unique_ptr<skel::Atlas> atlas_;
  std::vector<skel::BoneData> bones_;
  std::vector<skel::SlotData> slots_;
  std::vector<std::unique_ptr<skel::Attachment>> attachmentStore_;
  std::vector<skel::Skin> skins_;
  const skel::Skin* defaultSkin_ = nullptr;
  std::vector<skel::Animation> animations_;
  std::unordered_map<std::string, size_t> animationIndex_;
};

// The node that plays and draws a skeleton. Its origin is the skeleton's origin; it ticks its
// animation state every frame while on the stage (so it pauses with a covered scene), draws region
// and mesh attachments with the node's opacity and colour multiplied in, and its box is the current
// pose's shown attachments in the parent's space. An empty node (files missing or broken) draws
// nothing and has a 64 x 64 box centred on its position (scaled and turned with the node).
class SkeletonAnimation : public Node {
 public:
  static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                               float scale = 1.0f);
  // Shares `data` (keeps a reference; the caller keeps its own). Null data gives an empty node.
  static SkeletonAnimation* createWithData(SkeletonData* data);

  skel::TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  skel::TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  skel::TrackEntry* getCurrent(int track = 0) const;
  // The animation playing on `track`, or "" when none.
  std::string getCurrentAnimationName(int track = 0) const;
  void clearTracks();
  void clearTrack(int track = 0);
  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  void setTimeScale(float scale);
  float getTimeScale() const;
  // Null when absent (or the node is empty). Changing its colour shows at the next draw.
  skel::Slot* findSlot(const std::string& name);
  skel::Bone* findBone(const std::string& name);
  SkeletonData* getSkeletonData() const { return data_.get(); }
  skel::Skeleton* getSkeleton() const { return skeleton_.get(); }
  skel::AnimationState* getState() const { return state_.get(); }
  bool isEmpty() const { return !skeleton_; }

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  Rect getBoundingBox() const override;
  std::string className() const override { return "SkeletonAnimation"; }

  static constexpr float kEmptyBoxSide = 64;

 protected:
  SkeletonAnimation() = default;
  ~SkeletonAnimation() override;
  void initWithData(SkeletonData* data);
  // Applies the state to the skeleton and recomputes the world transforms.
  void refreshPose();

  RefPtr<SkeletonData> data_;
  std::unique_ptr<skel::Skeleton> skeleton_;
  std::unique_ptr<skel::AnimationState> state_;
  float timeScale_ = 1;
  std::vector<float> positions_;
  std::vector<Vertex> vertices_;
};

}  // namespace qb
