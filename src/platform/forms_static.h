#pragma once
// Labels and pictures: controls that show a text or an image and take no input.
#include <string>

#include "platform/forms_control.h"

namespace numbra::platform {

class Label : public Control {
 public:
  Label(Component* owner, Control* parent = nullptr);
  bool WordWrap = false;
  bool Transparent = true;
  TextAlignment Alignment = taLeftJustify;
  Control* FocusControl = nullptr;
};

// A picture: the bytes of an image resource (JPEG, BMP, GIF ...) with its format name.
class Image : public Control {
 public:
  Image(Component* owner, Control* parent = nullptr);
  std::string Picture;        // the encoded bytes
  std::string PictureFormat;  // "JPG", "BMP", "GIF", ...
  int PictureWidth = 0, PictureHeight = 0;  // decoded size when the loader knows it
  bool Stretch = false;
  bool Transparent = false;
  bool Animated = false;      // an animated picture (runs while visible)
  int FrameCount = 1;
  void LoadPicture(std::string bytes, std::string format);
  bool Empty() const { return Picture.empty(); }
};

}  // namespace numbra::platform
