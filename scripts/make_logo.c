/* Draws the About box logo (516 x 70: a blue band with a small bar chart and a normal curve) and writes it as
 * resources/logo_about.jpg. Build and run: cc scripts/make_logo.c -ljpeg -lm -o /tmp/make_logo && /tmp/make_logo */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

enum { W = 516, H = 70 };

static void put(unsigned char *img, int x, int y, int r, int g, int b) {
  if (x < 0 || x >= W || y < 0 || y >= H) return;
  unsigned char *p = img + 3 * (y * W + x);
  p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b;
}

int main(void) {
  unsigned char *img = malloc(3 * W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double t = (double)x / W;
      put(img, x, y, (int)(20 + 30 * t), (int)(60 + 80 * t), (int)(140 + 100 * t));
    }
  /* Bars of a histogram under a normal curve, on the left of the band. */
  for (int k = 0; k < 9; ++k) {
    double z = (k - 4) / 1.6;
    int h = (int)(50 * exp(-z * z / 2)) + 4;
    for (int x = 16 + 12 * k; x < 16 + 12 * k + 10; ++x)
      for (int y = H - 8 - h; y < H - 8; ++y) put(img, x, y, 250, 250, 255);
  }
  for (int x = 10; x < 130; ++x) {
    double z = (x - 70) / 19.2;
    int y = H - 8 - (int)(56 * exp(-z * z / 2)) - 4;
    for (int d = 0; d < 2; ++d) put(img, x, y + d, 255, 190, 40);
  }
  /* A thin rule along the bottom. */
  for (int x = 0; x < W; ++x) put(img, x, H - 3, 255, 190, 40);

  FILE *out = fopen("resources/logo_about.jpg", "wb");
  if (!out) return 1;
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = W, c.image_height = H, c.input_components = 3, c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < H) {
    JSAMPROW row = img + 3 * c.next_scanline * W;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  fclose(out);
  free(img);
  return 0;
}
