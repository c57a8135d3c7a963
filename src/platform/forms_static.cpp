#include "platform/forms_static.h"

#include <utility>

namespace numbra::platform {

Label::Label(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TLabel");
  Width = 65;
  Height = 13;
}

Image::Image(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TImage");
  Width = 105;
  Height = 105;
}

void Image::LoadPicture(std::string bytes, std::string format) {
  Picture = std::move(bytes);
  PictureFormat = std::move(format);
}

}  // namespace numbra::platform
