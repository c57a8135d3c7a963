#pragma once
// Message boxes. A box goes to a replaceable sink: by default it is printed (caption and text) to standard error
// and answered with its default button; the host answers from its command line, tests from a table
// (see platform/recording_message_boxes.h).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace numbra::platform {

// Buttons (the low four bits of the flags).
constexpr std::uint32_t MB_OK = 0x0;
constexpr std::uint32_t MB_OKCANCEL = 0x1;
constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
constexpr std::uint32_t MB_YESNO = 0x4;
constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
constexpr std::uint32_t MB_TYPEMASK = 0xF;
// Icons.
constexpr std::uint32_t MB_ICONERROR = 0x10;
constexpr std::uint32_t MB_ICONHAND = 0x10;
constexpr std::uint32_t MB_ICONSTOP = 0x10;
constexpr std::uint32_t MB_ICONQUESTION = 0x20;
constexpr std::uint32_t MB_ICONWARNING = 0x30;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
constexpr std::uint32_t MB_ICONASTERISK = 0x40;
constexpr std::uint32_t MB_ICONMASK = 0xF0;
// Default button.
constexpr std::uint32_t MB_DEFBUTTON1 = 0x000;
constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;
constexpr std::uint32_t MB_DEFMASK = 0xF00;
// Accepted and ignored.
constexpr std::uint32_t MB_APPLMODAL = 0x0000;
constexpr std::uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr std::uint32_t MB_TASKMODAL = 0x2000;
constexpr std::uint32_t MB_SETFOREGROUND = 0x10000;
constexpr std::uint32_t MB_TOPMOST = 0x40000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  std::uint32_t flags = 0;

  std::uint32_t buttons() const { return flags & MB_TYPEMASK; }
  std::uint32_t icon() const { return flags & MB_ICONMASK; }
  std::vector<int> buttonResults() const;  // the results of the box's buttons, left to right
  int defaultResult() const;               // the result of the default button
  bool accepts(int result) const;          // whether one of the buttons gives `result`
};

using MessageBoxSink = std::function<int(const MessageBoxRequest&)>;

// Shows a box through the current sink and returns the button pressed. A sink answer that no button of the box
// gives is replaced: IDOK for a box with only OK (as Esc does), otherwise the default button.
int MessageBox(std::string_view text, std::string_view caption, std::uint32_t flags);

// Installs a sink (an empty one restores the default) and returns the one it replaces.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// The default sink: writes "caption: text" to standard error and answers the default button.
int DefaultMessageBoxSink(const MessageBoxRequest& request);

// "OK", "Cancel", "Yes", ... for a result; "" for an unknown one.
std::string_view MessageBoxResultName(int result);
// The result named ("ok", "cancel", "yes", "no", "abort", "retry", "ignore", any case); 0 when unknown.
int MessageBoxResultFromName(std::string_view name);

}  // namespace numbra::platform
