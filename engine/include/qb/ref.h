// Intrusive reference counting. A new object starts with one reference; `autorelease()` hands that
// reference to the pool, which drops it at the end of the frame, so a created node lives exactly as
// long as a parent, an action or the game keeps it. `RefPtr` holds a reference for engine code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace qb {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  void retain() { ++refs_; }
  void release();
  Ref* autorelease();
  uint32_t getReferenceCount() const { return refs_; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  uint32_t refs_ = 1;
};

// Drops the references handed to it, once per frame (and when the engine shuts down).
class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* r) { objects_.push_back(r); }
  void drain();
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// Allocates T without exceptions, runs its init(Args...) and autoreleases it; nullptr when init fails.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
  T* p = new (std::nothrow) T();
  if (!p) return nullptr;
  if (p->init(std::forward<Args>(args)...)) {
    p->autorelease();
    return p;
  }
  delete p;
  return nullptr;
}

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT(google-explicit-constructor)
  RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~RefPtr() { if (p_) p_->release(); }
  RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const T* o) const { return p_ == o; }
  bool operator!=(const T* o) const { return p_ != o; }
  void reset(T* p = nullptr) { *this = RefPtr(p); }

 private:
  T* p_ = nullptr;
};

}  // namespace qb
