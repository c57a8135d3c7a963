// The About box driven as a user would: what it shows, the citation copied, the links handed to the shell.
#include "frame/about_box.h"

#include <gtest/gtest.h>

#include <functional>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/test_support.h"
#include "frame/utils.h"
#include "platform/clipboard.h"
#include "platform/forms.h"
#include "platform/jpeg_image.h"
#include "platform/shell.h"
#include "platform/user_script.h"

namespace numbra {
namespace {

using platform::UserScript;

// Each test gets scoped hives, an empty temporary program folder and the built-in English
// catalogue; the program folder is restored and the catalogue freed afterwards.
class AboutBoxTest : public ::testing::Test {
 protected:
  ScopedHives hives;
  TempDir program;
  // Captured when the fixture is built, before SetUp points ProgramFolder at the temporary folder,
  // so TearDown can restore it.
  std::string savedFolder = ProgramFolder;

  void SetUp() override {
    LoadLanguageFromText(LoadResourceStream("LANG_0", "EXEFILE"), "LANG_0");
    // The trailing slash matters: the licence path the shell receives is expected to be
    // program.path + "/license_EN.rtf".
    ProgramFolder = program.path + "/";
    // Shell requests, clipboard and script are cleared so that counts and texts from an earlier
    // test cannot leak into this one.
    platform::ClearShellRequests();
    platform::ClearClipboard();
    UserScript::Global().Clear();
  }
  void TearDown() override {
    UserScript::Global().Clear();
    ProgramFolder = savedFolder;
    FreeLanguage();
  }

  // Shows the box; While runs with the open box, then the script's clicks follow and OK closes it.
  void Show(const std::function<void(TfrmAbout&)>& While, std::vector<std::string> Clicks = {}) {
    UserScript& script = UserScript::Global();
    // The call is queued before the clicks, so While runs first, against the box as it opened; a
    // failing ASSERT only leaves this lambda.
    script.Call([&] {
      auto* box = dynamic_cast<TfrmAbout*>(platform::FormsApplication::Current().ActiveForm());
      ASSERT_NE(box, nullptr);
      While(*box);
    });
    for (auto& name : Clicks) script.Click(name);
    script.Click("btnOK");
    ShowAboutBox();
    // An empty script means every queued step was used, so each click happened and OK closed the
    // box.
    EXPECT_TRUE(script.Empty());
  }
};

TEST_F(AboutBoxTest, ShowsCaptionVersionCitationAndLogo) {
  Show([](TfrmAbout& box) {
    // Comparing rfind(..., 0) with 0 is a prefix check, so any text after the version number is
    // allowed.
    EXPECT_EQ(box.lblVersion->Caption().rfind("Build  7.0.0.0", 0), 0u) << box.lblVersion->Caption();
    EXPECT_EQ(box.Caption(), "About program Numbra 2026 - " + box.lblVersion->Caption());
    EXPECT_EQ(box.gbCitation->Caption(), "How to cite");
    EXPECT_EQ(box.btnCopyCitation->Caption(), "Copy to the clipboard");
    EXPECT_EQ(box.lblLicAgreement->Caption(), "View License Agreement");
    EXPECT_EQ(box.lblEmail->Caption(), "Contact us");
    EXPECT_EQ(box.btnOK->Caption(), "O&K");
    EXPECT_EQ(box.imLogo->PictureFormat, "JPG");
    EXPECT_EQ(box.imLogo->PictureWidth, 516);
    EXPECT_EQ(box.imLogo->PictureHeight, 70);
    EXPECT_FALSE(box.imBar0->Empty());
    EXPECT_EQ(box.lblEmail->Hint, "mailto:support@quillmarsh.example");
  });
}

TEST_F(AboutBoxTest, CopiesTheCitationAndOpensTheLinks) {
  std::string citation;
  Show([&](TfrmAbout& box) { citation = box.lblCitate->Caption(); }, {"btnCopyCitation", "lblEmail"});
  EXPECT_FALSE(citation.empty());
  EXPECT_EQ(platform::GetClipboardText(), citation);
  const auto requests = platform::ShellRequests();
  // Two clicks give one request: copying the citation goes to the clipboard, not the shell.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "mailto:support@quillmarsh.example");
}

TEST_F(AboutBoxTest, LicenceOpensOnlyWhenItsFileExists) {
  Show([](TfrmAbout&) {}, {"lblLicAgreement"});
  EXPECT_TRUE(platform::ShellRequests().empty());
  WriteText(program.path + "/license_EN.rtf", "{\\rtf1 licence}");
  // Requests are not cleared between the two shows, so the single request below can only come from
  // this second show.
  Show([](TfrmAbout&) {}, {"lblLicAgreement"});
  const auto requests = platform::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, program.path + "/license_EN.rtf");
}

TEST_F(AboutBoxTest, WithoutCatalogueTextsOnlyVersionAndOkKeepTheirs) {
  // The version caption still begins with the built-in text even though this catalogue has its own
  // BUILD line.
  LoadLanguageFromText("[language]\nCODE=EN\n[MESSAGES]\nBUILD=Version %d\n", "bare");
  Show([](TfrmAbout& box) {
    EXPECT_EQ(box.gbCitation->Caption(), "");
    EXPECT_EQ(box.lblEmail->Caption(), "");
    EXPECT_EQ(box.btnOK->Caption(), "O&K");
    EXPECT_EQ(box.lblVersion->Caption().rfind("Build  7.0.0.0", 0), 0u) << box.lblVersion->Caption();
  });
}

TEST(JpegImage, DecodesTheLogoAndRefusesDamagedBytes) {
  const std::string logo = LoadResourceStream("LOGO_ABOUT", "JPG");
  const platform::DecodedImage image = platform::DecodeJpeg(logo);
  EXPECT_EQ(image.Width, 516);
  EXPECT_EQ(image.Height, 70);
  EXPECT_EQ(image.Components, 3);
  // Three components per pixel: 516 × 70 × 3 = 108,360 bytes.
  EXPECT_EQ(image.Pixels.size(), 516u * 70u * 3u);
  EXPECT_THROW(platform::DecodeJpeg(logo.substr(0, 200)), platform::EInvalidGraphic);
  EXPECT_THROW(platform::DecodeJpeg("not a picture"), platform::EInvalidGraphic);
  EXPECT_THROW(platform::DecodeJpeg(""), platform::EInvalidGraphic);
}

}  // namespace
}  // namespace numbra
