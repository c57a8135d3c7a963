#pragma once
// Decoding of JPEG pictures (the About box logo) with libjpeg.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace numbra::platform {

class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DecodedImage {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 3 for RGB, 1 for grey
  std::vector<std::uint8_t> Pixels;  // rows top to bottom, Components bytes a pixel
};

// Throws EInvalidGraphic naming libjpeg's complaint for bytes that are not a whole JPEG picture.
DecodedImage DecodeJpeg(std::string_view Bytes);

}  // namespace numbra::platform
