// A TrueType text node. The text is drawn (see qb/text.h) whenever the string, font, outline,
// dimensions or alignment change, so the content size is always the text's size (or the fixed
// dimensions, when set); a colour change paints the same glyphs again without FreeType. The picture
// becomes a texture when first drawn or asked for, so setters straight after creation upload nothing. A missing font falls back to the engine's font with one log
// line. The node's own colour tints the text and its opacity fades it, like a sprite's.
#pragma once

#include <string>

#include "qb/node.h"
#include "qb/text.h"
#include "qb/texture.h"

namespace qb {

class Label : public Node {
 public:
  // `dimensions` of zero mean "as large as the text"; a positive width wraps lines to it and a
  // positive height fixes the box, the text placed in it by `vAlign`.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO, HAlign hAlign = HAlign::LEFT,
                              VAlign vAlign = VAlign::TOP);
  bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                   HAlign hAlign, VAlign vAlign);

  void setString(const std::string& text);  // redraws the texture (a no-op for the same text)
  const std::string& getString() const { return text_; }
  void setTextColor(const Color4B& c);
  const Color4B& getTextColor() const { return style_.color; }
  // An outline of `width` pixels around every glyph; a width of 0 or less removes it.
  void enableOutline(const Color4B& color, int width = 1);
  void disableOutline() { enableOutline(style_.outlineColor, 0); }
  void setDimensions(float width, float height);
  Size getDimensions() const { return dims_; }
  void setWidth(float width) { setDimensions(width, dims_.height); }
  void setAlignment(HAlign h);
  void setAlignment(HAlign h, VAlign v);
  void setHorizontalAlignment(HAlign h) { setAlignment(h, vAlign_); }
  void setVerticalAlignment(VAlign v) { setAlignment(hAlign_, v); }
  HAlign getHorizontalAlignment() const { return hAlign_; }
  VAlign getVerticalAlignment() const { return vAlign_; }
  void setTTFFont(const std::string& fontFile, float fontSize);
  const std::string& getFontFile() const { return font_; }
  float getFontSize() const { return size_; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  // The text's picture (null for empty text).
  Texture2D* getTexture() const;

  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "Label"; }

 protected:
  Label() = default;
  ~Label() override = default;
  void rebuild();

  std::string text_;
  std::string font_;
  float size_ = 12;
  Size dims_;
  HAlign hAlign_ = HAlign::LEFT;
  VAlign vAlign_ = VAlign::TOP;
  TextStyle style_;
  BlendFunc blend_ = BlendFunc::PREMULTIPLIED;
  mutable RefPtr<Texture2D> texture_;
  mutable Image picture_;      // the text's picture until it becomes the texture
  mutable bool textureDue_ = false;
  TextCoverage coverage_;      // the glyphs, for a colour change
  Rect quad_;  // where the picture sits in the content box
};

}  // namespace qb
