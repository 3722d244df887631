#include "qb/label.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "widget_util.h"

namespace qb {

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, HAlign hAlign, VAlign vAlign) {
  auto* l = new (std::nothrow) Label();
  if (!l) return nullptr;
  if (!l->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        HAlign hAlign, VAlign vAlign) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  text_ = text;
  font_ = fontFile;
  size_ = fontSize;
  dims_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  rebuild();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void Label::setTextColor(const Color4B& c) {
  if (c == style_.color) return;
  style_.color = c;
  // The same glyphs in another colour: painted again from their coverage, uploaded when next drawn.
  paintText(coverage_, style_, picture_);
  texture_.reset();
  textureDue_ = picture_.width() > 0 && picture_.height() > 0;
}

void Label::enableOutline(const Color4B& color, int width) {
  style_.outlineColor = color;
  style_.outlineWidth = float(std::max(0, width));
  rebuild();
}

void Label::setDimensions(float width, float height) {
  dims_ = Size(std::max(0.0f, width), std::max(0.0f, height));
  rebuild();
}

void Label::setAlignment(HAlign h) { setAlignment(h, vAlign_); }

void Label::setAlignment(HAlign h, VAlign v) {
  if (h == hAlign_ && v == vAlign_) return;
  hAlign_ = h;
  vAlign_ = v;
  rebuild();
}

void Label::setTTFFont(const std::string& fontFile, float fontSize) {
  font_ = fontFile;
  size_ = fontSize;
  rebuild();
}

void Label::rebuild() {
  style_.maxLineWidth = dims_.width;
  style_.hAlign = hAlign_;
  Image& img = picture_;
  rasterizeText(text_, font_, size_, style_, img, &coverage_);
  // Made when first drawn (or asked for): a setter straight after creation costs no upload.
  texture_.reset();
  textureDue_ = img.width() > 0 && img.height() > 0;

  // The outline grows the picture on every side; with fixed dimensions the text area (the picture
  // less the outline) is what is placed in the box.
  const float pad = std::ceil(style_.outlineWidth);
  const float w = float(img.width()), h = float(img.height());
  Size content(w, h);
  quad_ = Rect(0, 0, w, h);
  if (dims_.width > 0) {
    content.width = dims_.width;
    quad_.origin.x = -pad;
  }
  if (dims_.height > 0) {
    content.height = dims_.height;
    const float textH = h > 0 ? h - 2 * pad : 0;
    const float slack = dims_.height - textH;
    const float bottom = vAlign_ == VAlign::TOP      ? slack
                         : vAlign_ == VAlign::CENTER ? std::floor(slack * 0.5f)
                                                             : 0.0f;
    quad_.origin.y = bottom - pad;
  }
  setContentSize(content);
}

Texture2D* Label::getTexture() const {
  if (textureDue_) {
    textureDue_ = false;
    texture_.reset(Texture2D::createWithImage(picture_, "label:" + text_));
    picture_ = Image();
  }
  return texture_.get();
}

void Label::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  if (opacity == 0 || !getTexture()) return;
  // v = 0 is the picture's top row, which belongs at the quad's top edge.
  widget::drawQuad(r, texture_.get(), transform, quad_, 0, 1, 1, 0, widget::premultiplied(color, opacity), blend_);
}

}  // namespace qb
