/*
 * Implements menus whose items light up under a touch and run a callback when it ends on them.
 * Menu owns the touch handling: it follows one touch at a time, finds the item below it and calls
 * that item's selected, unselected and activate. MenuItemSprite answers those state changes by
 * switching between up to three child images, and MenuItemImage builds these from files. The two
 * align methods place the children around the menu's origin.
 */
#include "qb/menu.h"

#include <new>

#include "qb/director.h"
#include "qb/sprite.h"
#include "widget_util.h"

namespace qb {

// --- MenuItem -------------------------------------------------------------------------------

MenuItem* MenuItem::create(const MenuCallback& callback) {
  return widget::make(new (std::nothrow) MenuItem(), [&](MenuItem* m) { return m->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  callback_ = callback;
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  RefPtr<MenuItem> keep(this);  // the callback may remove the item
  // Calling a copy lets the callback replace callback_ without destroying the function that is
  // running.
  MenuCallback cb = callback_;
  cb(this);
}

// --- MenuItemSprite -------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  return widget::make(new (std::nothrow) MenuItemSprite(),
                      [&](MenuItemSprite* m) { return m->initWithNormal(normal, selected, disabled, callback); });
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
  return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormal(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  if (!initWithCallback(callback)) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
  // Without this test, setting the same image again would end by removing it from the item.
  if (slot == image) return;
  if (image) {
    addChild(image);
    image->setAnchorPoint(Vec2::ZERO);
    image->setPosition(Vec2::ZERO);
  }
  if (slot) removeChild(slot, true);
  // The slot is a plain pointer beside the child list, so it must change together with the removal
  // above or it would point to a removed child.
  slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
  replaceImage(normal_, image);
  // Only the normal image decides the item's size; clearing it leaves a size of zero, whatever the
  // other images measure.
  setContentSize(normal_ ? normal_->getContentSize() : Size::ZERO);
  updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
  replaceImage(selectedImg_, image);
  updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
  replaceImage(disabled_, image);
  updateImages();
}

// Shows exactly one image: disabled (if any) while disabled, selected (if any) while selected,
// else the normal one.
void MenuItemSprite::updateImages() {
  Node* shown = normal_;
  // A disabled item without a disabled image falls back to the normal one, even if it is still
  // marked selected.
  if (!enabled_ && disabled_)
    shown = disabled_;
  else if (enabled_ && selected_ && selectedImg_)
    shown = selectedImg_;
  for (Node* n : {normal_, selectedImg_, disabled_})
    if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
  // The base call comes first, as updateImages picks the image from the state it changes.
  MenuItem::selected();
  updateImages();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemSprite::setEnabled(bool on) {
  MenuItem::setEnabled(on);
  updateImages();
}

// --- MenuItemImage --------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const MenuCallback& callback) {
  return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const MenuCallback& callback) {
  return widget::make(new (std::nothrow) MenuItemImage(), [&](MenuItemImage* m) {
    return m->initWithFiles(normalFile, selectedFile, disabledFile, callback);
  });
}

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  const std::string& disabledFile, const MenuCallback& callback) {
  // An empty file name leaves its slot empty instead of trying to load a sprite.
  auto sprite = [](const std::string& f) -> Node* { return f.empty() ? nullptr : Sprite::create(f); };
  return initWithNormal(sprite(normalFile), sprite(selectedFile), sprite(disabledFile), callback);
}

void MenuItemImage::setNormalImageFile(const std::string& file) { setNormalImage(Sprite::create(file)); }

void MenuItemImage::setNormalImageFile(const std::string& file, const Rect& rect) {
  Sprite* s = Sprite::create(file);
  // Set before the sprite is handed over, because setNormalImage copies the sprite's size at that
  // moment.
  if (s) s->setTextureRect(rect);
  setNormalImage(s);
}

// --- Menu -----------------------------------------------------------------------------------

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  return widget::make(new (std::nothrow) Menu(), [&](Menu* m) { return m->initWithArray(items); });
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  const Size win = Director::getInstance()->getWinSize();
  // The align methods lay items out around (0, 0), so the menu's origin goes to the middle of the
  // window.
  setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
  for (MenuItem* item : items)
    if (item) addChild(item);
  // Creates touchListener_, so it must come before the swallow setting and the callbacks, which
  // here replace the handlers Layer put in.
  setTouchEnabled(true);
  setSwallowsTouches(true);
  touchListener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
  touchListener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
  touchListener_->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
  touchListener_->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
  return true;
}

MenuItem* Menu::itemAt(Vec2 world) {
  // The reverse walk takes list order for drawing order, which holds only once the children are
  // sorted.
  sortAllChildren();
  // Topmost first: the last drawn child wins.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    // Disabled items are passed over, so they do not cover an enabled item beneath them.
    if (!item || !item->isEnabled()) continue;
    if (widget::isShownAndSized(item) && widget::containsWorldPoint(item, world)) return item;
  }
  return nullptr;
}

bool Menu::touchBegan(Touch* t) {
  if (!enabled_ || !widget::isShownAndSized(this)) return false;
  MenuItem* item = itemAt(t->getLocation());
  if (!item) return false;
  // A touch still tracked here lost its end (an input freeze drops it): the new one takes over.
  if (selectedItem_) selectedItem_->unselected();
  tracking_ = true;
  touchId_ = t->getID();
  // A counted reference, so the item outlives its removal from the menu while the touch is down.
  selectedItem_.reset(item);
  item->selected();
  return true;
}

void Menu::touchMoved(Touch* t) {
  if (!tracking_ || t->getID() != touchId_) return;
  MenuItem* item = enabled_ ? itemAt(t->getLocation()) : nullptr;
  // The selection follows the finger from item to item. Sliding off every item clears it, but
  // tracking goes on, so sliding back selects again.
  if (item == selectedItem_.get()) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_.reset(item);
  if (item) item->selected();
}

void Menu::touchEnded(Touch* t) {
  if (!tracking_ || t->getID() != touchId_) return;
  tracking_ = false;
  // The state is cleared before the callback runs, so the callback finds the menu with no touch in
  // progress. The local reference keeps the item alive meanwhile.
  RefPtr<MenuItem> item = selectedItem_;
  selectedItem_.reset();
  if (!item) return;
  item->unselected();
  // Activate only when the touch ends on the item it selected, while the menu is still enabled.
  if (enabled_ && itemAt(t->getLocation()) == item.get()) {
    // The callback may drop the last other reference to the menu, whose method is still running.
    RefPtr<Menu> keep(this);
    item->activate();
  }
}

void Menu::touchCancelled(Touch* t) {
  if (!tracking_ || t->getID() != touchId_) return;
  tracking_ = false;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_.reset();
}

void Menu::onExit() {
  // Leaving in mid-touch would otherwise keep the item lit when the menu is shown again, and the
  // old touch would still be tracked.
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_.reset();
  tracking_ = false;
  Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
  // Starts at minus one padding because the loop adds one per child, though n children have only n
  // - 1 gaps. Heights 40 and 60 with padding 10 give -10 + 50 + 70 = 110.
  float height = -padding;
  for (Node* c : children_) height += c->getContentSize().height * c->getScaleY() + padding;
  float y = height * 0.5f;
  for (Node* c : children_) {
    const float h = c->getContentSize().height * c->getScaleY();
    // In that example y starts at 55: the first child is centred at 35, y drops to 5, and the
    // second is centred at -25. This counts on children anchored at their middle, as MenuItem sets
    // up.
    c->setPosition(Vec2(0, y - h * 0.5f));
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  float width = -padding;
  for (Node* c : children_) width += c->getContentSize().width * c->getScaleX() + padding;
  // The same sum along x, but growing from the left edge: widths 40 and 60 with padding 10 start
  // at -55 and put the centres at -35 and 25, the first child leftmost.
  float x = -width * 0.5f;
  for (Node* c : children_) {
    const float w = c->getContentSize().width * c->getScaleX();
    c->setPosition(Vec2(x + w * 0.5f, 0));
    x += w + padding;
  }
}

}  // namespace qb
