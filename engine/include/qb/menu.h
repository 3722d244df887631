// Menus of tappable items. A Menu is a window-sized layer (placed by its lower-left corner, at the
// window centre until moved) whose MenuItem children are activated by a touch that begins and ends
// on them. The menu takes (and swallows) a touch only when it begins on an enabled, visible item
// of an enabled menu; an item that is invisible, or sits at scale 0 itself or under an ancestor at
// scale 0, takes none. An item without a callback still takes its touches. Hit tests use the
// item's content box through every ancestor's transform.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qb/event.h"
#include "qb/layer.h"
#include "qb/node.h"

namespace qb {

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
 public:
  static MenuItem* create(const MenuCallback& callback = nullptr);
  bool initWithCallback(const MenuCallback& callback);

  void setCallback(const MenuCallback& callback) { callback_ = callback; }
  // Runs the callback (with this item as the sender) when the item is enabled.
  virtual void activate();
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }
  virtual void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  // The item's box in its parent's space.
  Rect rect() const { return getBoundingBox(); }
  std::string className() const override { return "MenuItem"; }

 protected:
  MenuItem() = default;
  ~MenuItem() override = default;
  MenuCallback callback_;
  bool selected_ = false;
  bool enabled_ = true;
};

// An item shown by nodes (usually sprites): the normal one, and optionally others while selected
// (pressed) or disabled. The item is as large as its normal image, which sits at its lower-left.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                const MenuCallback& callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
  bool initWithNormal(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

  // Replaces the image; the item's content size follows the new normal image.
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImg_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;
  std::string className() const override { return "MenuItemSprite"; }

 protected:
  MenuItemSprite() = default;
  ~MenuItemSprite() override = default;
  void replaceImage(Node*& slot, Node* image);
  void updateImages();
  Node* normal_ = nullptr;  // children of this item
  Node* selectedImg_ = nullptr;
  Node* disabled_ = nullptr;
};

// A MenuItemSprite made from picture files (an empty name means no such image).
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const MenuCallback& callback = nullptr);
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile, const MenuCallback& callback = nullptr);
  bool initWithFiles(const std::string& normalFile, const std::string& selectedFile, const std::string& disabledFile,
                     const MenuCallback& callback);
  // A new normal picture from a file (optionally only `rect` of it, in texture pixels).
  void setNormalImageFile(const std::string& file);
  void setNormalImageFile(const std::string& file, const Rect& rect);
  std::string className() const override { return "MenuItemImage"; }

 protected:
  MenuItemImage() = default;
  ~MenuItemImage() override = default;
};

class Menu : public Layer {
 public:
  // Menu::create(a, b) or Menu::create(a, b, nullptr): null items are skipped.
  template <class... Items>
  static Menu* create(Items... items) {
    return createWithArray(std::vector<MenuItem*>{static_cast<MenuItem*>(items)...});
  }
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  bool initWithArray(const std::vector<MenuItem*>& items);

  // A disabled menu takes no touches (a touch in progress activates nothing).
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

  // Lays the items out in a column or row centred on the menu's origin, `padding` apart.
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontallyWithPadding(float padding);

  void onExit() override;
  std::string className() const override { return "Menu"; }

 protected:
  Menu() = default;
  ~Menu() override = default;
  // The topmost item that a touch at `world` would hit, or null.
  MenuItem* itemAt(Vec2 world);
  bool touchBegan(Touch* t);
  void touchMoved(Touch* t);
  void touchEnded(Touch* t);
  void touchCancelled(Touch* t);

  bool enabled_ = true;
  bool tracking_ = false;
  int touchId_ = -1;
  RefPtr<MenuItem> selectedItem_;
};

}  // namespace qb
