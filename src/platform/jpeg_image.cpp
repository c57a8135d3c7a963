#include "platform/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace numbra::platform {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to DecodeJpeg with the
// message kept, so no C++ exception crosses the C library.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->back, 1);
}

void IgnoreMessage(j_common_ptr) {}

}  // namespace

DecodedImage DecodeJpeg(std::string_view Bytes) {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = ErrorExit;
  err.base.output_message = IgnoreMessage;
  // Everything that lives across the jump is set up before it and holds no C++ object with a destructor.
  DecodedImage* image = new DecodedImage();
  if (setjmp(err.back) != 0) {
    jpeg_destroy_decompress(&info);
    delete image;
    throw EInvalidGraphic(std::string("JPEG error: ") + err.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(Bytes.data()), static_cast<unsigned long>(Bytes.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // A picture of the sizes a window shows; a header claiming more is refused before any memory is taken.
  if (info.output_width > 16384 || info.output_height > 16384) {
    jpeg_destroy_decompress(&info);
    delete image;
    throw EInvalidGraphic("JPEG error: picture too large");
  }
  image->Width = static_cast<int>(info.output_width);
  image->Height = static_cast<int>(info.output_height);
  image->Components = info.output_components;
  const std::size_t stride = static_cast<std::size_t>(image->Width) * static_cast<std::size_t>(image->Components);
  image->Pixels.resize(stride * static_cast<std::size_t>(image->Height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image->Pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  DecodedImage result = std::move(*image);
  delete image;
  return result;
}

}  // namespace numbra::platform
