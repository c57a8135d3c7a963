// Message boxes, shell requests, clipboard, paths and embedded resources.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/recording_message_boxes.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace numbra::platform {
namespace {

TEST(MessageBoxes, DefaultButtonsAndRecording) {
  const struct {
    std::uint32_t flags;
    int defaultResult;
    std::vector<int> buttons;
  } cases[] = {
      {MB_OK | MB_ICONERROR, IDOK, {IDOK}},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, {IDOK, IDCANCEL}},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
      {MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL, IDYES, {IDYES, IDNO, IDCANCEL}},
      {MB_YESNO | MB_DEFBUTTON2 | MB_TOPMOST, IDNO, {IDYES, IDNO}},
      {MB_RETRYCANCEL, IDRETRY, {IDRETRY, IDCANCEL}},
      {MB_YESNO | MB_DEFBUTTON3, IDYES, {IDYES, IDNO}},  // no third button: the first
  };
  // The recorder lives across the loop, so every MessageBox call below goes to it rather than the
  // default sink, and count() then equals the number of cases.
  RecordingMessageBoxes boxes;
  for (const auto& c : cases) {
    // Only the flags decide the buttons; the text and caption here play no part in
    // buttonResults().
    MessageBoxRequest r{"t", "c", c.flags};
    EXPECT_EQ(r.buttonResults(), c.buttons) << c.flags;
    // With nothing queued, the recorder returns the default button chosen by MB_DEFBUTTONn: for
    // MB_OKCANCEL | MB_DEFBUTTON2 that is the second of {IDOK, IDCANCEL}, so IDCANCEL.
    EXPECT_EQ(MessageBox("text", "caption", c.flags), c.defaultResult) << c.flags;
  }
  // ASSERT rather than EXPECT, because the next lines index boxes()[0] and last().
  ASSERT_EQ(boxes.count(), std::size(cases));
  // icon() yields only the icon bits of the first case's flags.
  EXPECT_EQ(boxes.boxes()[0].icon(), MB_ICONERROR);
  EXPECT_EQ(boxes.last().text, "text");
  EXPECT_EQ(boxes.last().caption, "caption");
}

// Recorders nest: the newest one takes the calls, and when it is destroyed the one before it takes
// them again.
TEST(MessageBoxes, AnswersFromTheQueueAndRestoresThePreviousSink) {
  RecordingMessageBoxes outer({IDNO});
  {
    RecordingMessageBoxes inner({IDCANCEL, IDYES, IDCANCEL});
    EXPECT_EQ(MessageBox("q1", "", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox("q2", "", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox("q3", "", MB_OK), IDOK);  // Cancel on an OK box is OK, as Esc is
    EXPECT_EQ(MessageBox("q4", "", MB_YESNO | MB_DEFBUTTON2), IDNO);  // queue empty: the default button
    // Every call is counted, whether its answer came from the queue or from the default button.
    EXPECT_EQ(inner.count(), 4u);
  }
  // With inner destroyed, outer answers from its own queue, {IDNO}.
  EXPECT_EQ(MessageBox("back", "", MB_YESNO), IDNO);
  ASSERT_EQ(outer.count(), 1u);
  EXPECT_EQ(outer.last().text, "back");
  // Names match without regard to case; an unknown name yields 0.
  EXPECT_EQ(MessageBoxResultFromName("Cancel"), IDCANCEL);
  EXPECT_EQ(MessageBoxResultFromName("yes"), IDYES);
  EXPECT_EQ(MessageBoxResultFromName("maybe"), 0);
}

// With no recorder alive, the box is printed as "caption: text" and its default button, IDCANCEL
// here, is returned at once.
TEST(MessageBoxes, DefaultSinkWritesToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox("Something failed", "Error", MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Something failed\n");
}

// Sets an environment variable for the lifetime of the object; the previous value comes back afterwards.
class ScopedEnv {
 public:
  // The old value is copied into previous_ before setenv, because setenv may invalidate the
  // pointer getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // An empty previous_ means the variable was unset before, so it is unset again rather than set
    // to an empty string.
    if (previous_) setenv(name_, previous_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name passed in must outlive the object.
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(Shell, RecordsRequestsAndFailsForMissingFiles) {
  ScopedEnv no_launch("NUMBRA_NO_LAUNCH", "1");  // nothing is launched, however the test program is started
  // Requests persist between calls, so the list is emptied first to make the indices below start
  // at 0.
  ClearShellRequests();
  const std::string file = TempFolder() + "numbra-shell-test.txt";
  std::ofstream(file) << "x";
  EXPECT_TRUE(ShellOpen("open", file, "", TempFolder()));
  EXPECT_TRUE(ShellOpen("", "https://example.org/page"));
  EXPECT_FALSE(ShellOpen("open", file + ".missing"));
  EXPECT_FALSE(ShellOpen("print", file));
  EXPECT_FALSE(ShellOpen("open", ""));
  DeleteFile(file);
  auto requests = ShellRequests();
  // Failed calls are recorded too: five calls give five requests, with request 2 being the missing
  // file.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].file, file);
  EXPECT_EQ(requests[0].dir, TempFolder());
  EXPECT_TRUE(requests[0].succeeded);
  EXPECT_FALSE(requests[0].launched);
  EXPECT_FALSE(requests[2].succeeded);
  ClearShellRequests();
  EXPECT_TRUE(ShellRequests().empty());
}

TEST(Clipboard, FormatsReplaceTheContent) {
  // The CF_TEXT data carries its terminating NUL, which GetClipboardText leaves out.
  SetClipboardData(CF_TEXT, std::string("abc\0", 4));
  EXPECT_EQ(GetClipboardText(), "abc");
  const std::u16string units = Utf8ToUtf16("Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x98\x80");
  EXPECT_EQ(units, u"Größe \U0001F600");
  std::string bytes;
  // Each UTF-16 unit is written low byte first, and the emoji takes two surrogate units; the two
  // zero bytes added next end the text.
  for (char16_t u : units) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  bytes += std::string(2, '\0');
  SetClipboardData(CF_UNICODETEXT, bytes);
  // Setting CF_UNICODETEXT replaces the earlier CF_TEXT content instead of adding a second format.
  EXPECT_FALSE(ClipboardHasFormat(CF_TEXT));
  EXPECT_EQ(GetClipboardText(), "Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xff" "a")), "\xef\xbf\xbd" "a");  // a bad byte becomes U+FFFD
  ClearClipboard();
  EXPECT_EQ(GetClipboardText(), "");
}

TEST(Paths, FoldersAndFiles) {
  const char* old = getenv("TMPDIR");
  // The value is copied because the setenv calls below may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("TMPDIR", "/var/tmp", 1);
  // TempFolder always ends in a slash; it comes from TMPDIR, or from /tmp when TMPDIR is unset.
  EXPECT_EQ(TempFolder(), "/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempFolder(), "/tmp/");
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  char self[4096];
  // realpath turns the name the program was started by into an absolute path, so it can be
  // compared with ExecutableFolder.
  ASSERT_NE(realpath(program_invocation_name, self), nullptr);
  EXPECT_EQ(ExecutableFolder(), ExtractFileDir(self) + "/");
  EXPECT_TRUE(FileExists(PlatformLibraryFolder() + "libnumbra_platform.so"));
  EXPECT_EQ(ExtractFileDir("/a/b/c.reg"), "/a/b");
  EXPECT_EQ(ExtractFileName("/a/b/c.reg"), "c.reg");
  const std::string dir = TempFolder() + "numbra-paths-test/x/y";
  // Every missing level (numbra-paths-test, x and y) is created.
  ASSERT_TRUE(ForceDirectories(dir));
  EXPECT_TRUE(DirectoryExists(dir));
  // FileExists is false for a directory.
  EXPECT_FALSE(FileExists(dir));
  EXPECT_FALSE(DeleteFile(dir + "/none"));
  // A missing file makes ReadFileBytes throw, whereas DeleteFile only returns false.
  EXPECT_THROW(ReadFileBytes(dir + "/none"), std::runtime_error);
  std::filesystem::remove_all(TempFolder() + "numbra-paths-test");
}

TEST(Resources, RegisteredBytesAreFoundWithoutCase) {
  static const unsigned char first[] = {'a', 'b', 0, 'c'};
  static const unsigned char second[] = {'z'};
  RegisterResource("TEST_RES", first, sizeof first);
  auto r = FindResource("test_res");
  ASSERT_TRUE(r.has_value());
  // The explicit length of 4 makes the comparison include the embedded NUL.
  EXPECT_EQ(*r, std::string_view("ab\0c", 4));
  RegisterResource("Test_Res", second, sizeof second);  // a later registration replaces the earlier
  EXPECT_EQ(*FindResource("TEST_RES"), "z");
  // An unregistered name gives an empty optional.
  EXPECT_FALSE(FindResource("NO_SUCH_RESOURCE").has_value());
}

}  // namespace
}  // namespace numbra::platform
