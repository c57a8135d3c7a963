#pragma once
// The value types of the widget model: its error, event signatures, modal results, colours, fonts and the
// alignment enums.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace numbra::platform {

class Component;
class Control;
class Form;
class FormsApplication;

// Misuse of the model (showing a visible form modally, focusing a hidden control, ...).
class EInvalidOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using NotifyEvent = std::function<void(Component* sender)>;
using KeyPressEvent = std::function<void(Component* sender, char32_t& key)>;  // set key to 0 to swallow it
using KeyEvent = std::function<void(Component* sender, std::uint16_t& key, std::uint8_t shift)>;
using CloseQueryEvent = std::function<void(Component* sender, bool& can_close)>;
enum CloseAction { caNone, caHide, caFree, caMinimize };
using CloseEvent = std::function<void(Component* sender, CloseAction& action)>;
using ChangingEvent = std::function<void(Component* sender, bool& allow_change)>;

// Modal results.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Colours are 0x00BBGGRR values; system colours have the high byte 0xFF.
using Color = std::uint32_t;
constexpr Color clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clBlue = 0xFF0000, clNavy = 0x800000,
                clMaroon = 0x000080, clGray = 0x808080, clWindowText = 0xFF000008, clBtnFace = 0xFF00000F,
                clHighlight = 0xFF00000D, clBtnShadow = 0xFF000010, clWindow = 0xFF000005;

// Font style bits.
enum FontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct Font {
  std::string Name = "Tahoma";
  int Size = 8;               // points
  std::uint8_t Style = 0;     // FontStyle bits
  Color FontColor = clWindowText;
  std::uint8_t Charset = 1;   // DEFAULT_CHARSET
  int Height() const { return -(Size * 96 + 36) / 72; }  // pixels at 96 dpi, negative as the platform gives it
  bool operator==(const Font&) const = default;
};

// Width in pixels of a text in a font. The model has no renderer: every character counts as wide as the font's
// average glyph (about 0.6 of the pixel height, one more for bold), so measurements are stable across machines.
int TextWidth(const Font& font, std::string_view text);
int TextHeight(const Font& font);

// The screen the forms are placed on.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum Anchor : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
enum TextAlignment { taLeftJustify, taRightJustify, taCenter };

}  // namespace numbra::platform
