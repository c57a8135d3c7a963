/*
 * Builds the About form in code and fills it once it is created: localised texts, the separator
 * bitmaps, the version line and the logo. The support mail link comes from a machine setting, with
 * a built-in fallback, and is refreshed on each activation. ShowAboutBox runs the form in a fresh
 * application object, logs and reports any failure, and tears the application down in every case.
 */
#include "frame/about_box.h"

#include <exception>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/localize.h"
#include "frame/messages.h"
#include "frame/utils.h"
#include "platform/jpeg_image.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace numbra {

using namespace numbra::platform;

namespace {

constexpr const char* kProductTitle = "Numbra 2026";
constexpr const char* kMakerNotice = "(c) 2026 the numbra developers";
constexpr const char* kDefaultSupportAddress = "support@quillmarsh.example";

// "Build  7.0.0" from the catalogue's pattern; the built-in one when the catalogue has none or one that does not
// take the version text.
std::string BuildLine(const std::string& Version) {
  constexpr const char* kBuiltIn = "Build  %s";
  // With ApplyEscapes set and kBuiltIn as the default, a catalogue without "BUILD" returns the
  // built-in pattern itself, so only a failing format reaches the catch.
  try {
    return FormatLangText(GetLangText("BUILD", true, kBuiltIn), {Version});
  } catch (const std::exception&) {
    return FormatLangText(kBuiltIn, {Version});
  }
}

// A 1-pixel-high bar stretched over 505 pixels from the left margin; its picture is loaded in
// FormCreate.
Image* Separator(Component* owner, Control* parent, const char* name, int top) {
  auto* bar = new Image(owner, parent);
  bar->Name = name;
  bar->SetBounds(5, top, 505, 1);
  bar->Stretch = true;
  return bar;
}

// Blue, underlined and 13 pixels high; the caption comes from localisation and the click handler
// is set by the caller.
Label* Link(Component* owner, Control* parent, const char* name, int left, int top, int width) {
  auto* link = new Label(owner, parent);
  link->Name = name;
  link->SetBounds(left, top, width, 13);
  link->ControlFont.FontColor = clBlue;
  link->ControlFont.Style |= platform::fsUnderline;
  return link;
}

}  // namespace

TfrmAbout::TfrmAbout(Component* owner) : Form(owner, "TfrmAbout") {
  Name = "frmAbout";
  BorderStyle = bsSingle;
  BorderIcons = biSystemMenu;
  Position = poMainFormCenter;
  BackColor = clWhite;
  ControlFont.Name = "Verdana";
  ControlFont.Size = 8;
  ClientWidth = 516;
  ClientHeight = 264;

  imLogo = new Image(this, this);
  imLogo->Name = "imLogo";
  imLogo->ControlAlign = alTop;
  imLogo->SetBounds(0, 0, 516, 70);

  lblVersion = new Label(this, this);
  lblVersion->Name = "lblVersion";
  lblVersion->Tag = kKeepDesignTexts;
  lblVersion->ControlFont.Style |= platform::fsBold;
  lblVersion->SetBounds(11, 58, 400, 13);

  imBar_top = Separator(this, this, "imBar_top", 80);
  gbCitation = new Label(this, this);
  gbCitation->Name = "gbCitation";
  gbCitation->ControlFont.Style |= platform::fsBold;
  gbCitation->SetBounds(11, 90, 300, 13);
  lblCitate = new Label(this, this);
  lblCitate->Name = "lblCitate";
  lblCitate->WordWrap = true;
  lblCitate->SetBounds(11, 108, 263, 48);
  btnCopyCitation = Link(this, this, "btnCopyCitation", 11, 160, 150);
  btnCopyCitation->OnClick = [this](Component* s) { btnCopyCitationClick(s); };
  imBar0 = Separator(this, this, "imBar0", 180);
  lblLicAgreement = Link(this, this, "lblLicAgreement", 11, 190, 200);
  lblLicAgreement->ControlFont.Name = "Tahoma";
  lblLicAgreement->OnClick = [this](Component* s) { lblLicAgreementClick(s); };
  imBar1 = Separator(this, this, "imBar1", 220);

  lblEmail = new Button(this, this);
  lblEmail->Name = "lblEmail";
  lblEmail->SetBounds(11, 230, 140, 25);
  lblEmail->ShowHint = true;
  lblEmail->OnClick = [this](Component* s) { lblEmailClick(s); };
  btnOK = new Button(this, this);
  btnOK->Name = "btnOK";
  btnOK->Tag = kKeepDesignTexts;
  btnOK->SetCaption("O&K");
  btnOK->SetBounds(416, 230, 90, 25);
  btnOK->Default = true;
  // With both Default and Cancel set, Enter and Escape each press OK, which closes the form.
  btnOK->Cancel = true;
  btnOK->OnClick = [this](Component* s) { btnOKClick(s); };

  OnCreate = [this](Component* s) { FormCreate(s); };
  OnActivate = [this](Component* s) { FormActivate(s); };
  OnShow = [this](Component* s) { FormShow(s); };
}

void TfrmAbout::FormCreate(Component*) {
  // Localising first means Caption() below already holds the translated title before the product
  // and version are appended.
  LocalizeForm(*this, true);
  const std::string line = LoadResourceStream("LINEG", "BMP");
  for (Image* bar : {imBar_top, imBar0, imBar1}) bar->LoadPicture(line, "BMP");

  std::string version;
  GetVersionText(version);
  const std::string versionLine = BuildLine(version) + "." + BuildText + " " + kMakerNotice;
  lblVersion->SetCaption(versionLine);
  SetCaption(Caption() + " " + kProductTitle + " - " + versionLine);

  const std::string logo = LoadResourceStream("LOGO_ABOUT", "JPG");
  // The JPEG is decoded only to learn its size, which sets PictureWidth and PictureHeight.
  const DecodedImage picture = DecodeJpeg(logo);
  imLogo->LoadPicture(logo, "JPG");
  imLogo->PictureWidth = picture.Width;
  imLogo->PictureHeight = picture.Height;
}

// The registry is read again on each activation, so a changed setting shows in the hint without
// reopening the box.
void TfrmAbout::FormActivate(Component*) { lblEmail->Hint = SupportLink(); }

void TfrmAbout::FormShow(Component*) {}

void TfrmAbout::btnOKClick(Component*) { Close(); }

void TfrmAbout::lblEmailClick(Component*) { OpenDocument(SupportLink()); }

void TfrmAbout::lblLicAgreementClick(Component*) {
  // GetLangText returns the key itself when "LOGO" is missing, so only an explicit "1" picks the
  // Russian licence.
  const std::string file = ProgramFolder + (GetLangText("LOGO") == "1" ? "license_RU.rtf" : "license_EN.rtf");
  // A missing licence file opens nothing and says nothing.
  if (FileExists(file)) ShellOpen("open", file, "", ProgramFolder);
}

void TfrmAbout::btnCopyCitationClick(Component*) { CopyTextToClipboard(lblCitate->Caption()); }

std::string SupportLink() {
  std::string address = kDefaultSupportAddress;
  try {
    // Opened read-only; a key that does not open, or an empty value, keeps the built-in address.
    Registry reg(RootKey::LocalMachine, KEY_READ);
    if (reg.OpenKeyReadOnly(std::string("\\") + ProductKey)) {
      const std::string configured = reg.ReadString("SupportAddress");
      if (!configured.empty()) address = configured;
    }
  } catch (const std::exception&) {
    // The built-in address serves when the setting cannot be read.
  }
  return "mailto:" + address;
}

void ShowAboutBox() {
  // PrepareApplication creates a fresh application object. ReleaseApplication sits after the try
  // block, so teardown runs even when building or running the form fails.
  PrepareApplication();
  try {
    FormsApplication& app = FormsApplication::Current();
    TfrmAbout* form = app.CreateForm<TfrmAbout>();
    // Run returns once the form, which is the main form, has closed; only then is it freed.
    app.Run();
    form->Free();
  } catch (const std::exception& e) {
    AddLog("nb_showabout", &e);
    // The exception text fills the catalogue's ERROR_INFO pattern, with escapes decoded, and is
    // shown as an error box after it has been logged.
    MsgBoxAsIs(FormatLangText("ERROR_INFO", {std::string(e.what())}, true), "", MB_ICONERROR);
  }
  ReleaseApplication();
}

}  // namespace numbra
