// The How It Works window: a page of the tutorial folder is shown modally and handed to the system's viewer; a
// missing page or an unset folder shows nothing.
#include "dialogs/how_it_works.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/utils.h"
#include "platform/shell.h"
#include "platform/user_script.h"

namespace numbra {
namespace {

// Fixture: each test gets a temporary tutorials folder holding one page, compare_means.htm, and
// TutorialsFolder points at it with a trailing slash. The folder's previous value is put back in
// TearDown, and the directory is removed.
class HowItWorksTest : public ::testing::Test {
 protected:
  std::string dir;
  std::string savedFolder = TutorialsFolder;

  // Read when the fixture object is built, before SetUp sets the variable, so TearDown removes
  // NUMBRA_NO_LAUNCH only when it was not set before the test.
  const char* launchBefore = std::getenv("NUMBRA_NO_LAUNCH");

  void SetUp() override {
    setenv("NUMBRA_NO_LAUNCH", "1", 1);
    std::string templ = (std::filesystem::temp_directory_path() / "numbra-tutorials-XXXXXX").string();
    dir = mkdtemp(templ.data());
    std::ofstream(dir + "/compare_means.htm") << "<html><body>How the means are compared</body></html>";
    TutorialsFolder = dir + "/";
    platform::ClearShellRequests();
    platform::UserScript::Global().Clear();
  }
  void TearDown() override {
    if (launchBefore == nullptr) unsetenv("NUMBRA_NO_LAUNCH");
    platform::UserScript::Global().Clear();
    TutorialsFolder = savedFolder;
    std::filesystem::remove_all(dir);
  }
};

TEST_F(HowItWorksTest, PresentPageIsShownModallyAndHandedToTheViewer) {
  std::string caption, shown;
  // The call waits in the script queue and runs while ShowHowItWorks has the window up, so it sees
  // the form as the active one. Its results are captured here and checked only after
  // ShowHowItWorks returns.
  platform::UserScript::Global().Call([&] {
    auto* form = dynamic_cast<TfrmTutorial*>(platform::FormsApplication::Current().ActiveForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Modal());
    caption = form->Caption();
    shown = form->Browser->LocationUrl();
  });
  // Queued after the inspection, so the window is closed only once it has been looked at; the
  // queue must be empty at the end.
  platform::UserScript::Global().Close();
  ShowHowItWorks("compare_means");
  EXPECT_EQ(caption, "How It Works?");
  EXPECT_EQ(shown, dir + "/compare_means.htm");
  const auto requests = platform::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, dir + "/compare_means.htm");
  EXPECT_TRUE(platform::UserScript::Global().Empty());
}

// Three ways to show nothing: an unknown topic, an empty folder setting, and a set folder whose
// page has been deleted. None of them may leave a shell request.
TEST_F(HowItWorksTest, MissingPageOrUnsetFolderShowsNothing) {
  ShowHowItWorks("compare_means");  // an earlier page was shown
  platform::ClearShellRequests();
  ShowHowItWorks("no_such_topic");
  EXPECT_TRUE(platform::ShellRequests().empty());
  TutorialsFolder.clear();
  ShowHowItWorks("compare_means");
  EXPECT_TRUE(platform::ShellRequests().empty());
  // The folder is valid again here, so only the missing file can keep the page from being opened.
  std::filesystem::remove(dir + "/compare_means.htm");
  TutorialsFolder = dir + "/";
  ShowHowItWorks("compare_means");
  EXPECT_TRUE(platform::ShellRequests().empty());
}

}  // namespace
}  // namespace numbra
