/*
 * Constructs labels and images; LoadPicture moves the encoded bytes and the format name into the
 * image.
 */
#include "platform/forms_static.h"

#include <utility>

namespace numbra::platform {

Label::Label(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TLabel", 65, 13);
}

Image::Image(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TImage", 105, 105);
}

void Image::LoadPicture(std::string bytes, std::string format) {
  Picture = std::move(bytes);
  PictureFormat = std::move(format);
}

}  // namespace numbra::platform
