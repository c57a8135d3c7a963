/*
 * Builds the tutorial window, a stay-on-top form whose HTML view fills the client area, and shows
 * one page of the tutorial folder in it modally. ShowHowItWorks creates the form, sizes it to the
 * screen, opens the page, and frees the form on every exit path.
 */
#include "dialogs/how_it_works.h"

#include <memory>

#include "frame/utils.h"
#include "frame/localize.h"
#include "platform/paths.h"

namespace numbra {

using namespace numbra::platform;

TfrmTutorial::TfrmTutorial(Component* owner) : Form(owner, "TfrmTutorial") {
  Name = "frmTutorial";
  Tag = kKeepDesignTexts;  // the window is not localised
  SetCaption("How It Works?");
  Style = fsStayOnTop;
  Position = poScreenCenter;
  ControlFont.Name = "Tahoma";
  ControlFont.Size = 8;
  ClientWidth = 1116;
  ClientHeight = 696;
  Browser = new HtmlView(this, this);
  Browser->Name = "Browser";
  Browser->ControlAlign = alClient;
  Browser->Offline = true;
}

void ShowHowItWorks(const std::string& Topic) {
  // An unset folder or a missing page returns without creating a window.
  if (TutorialsFolder.empty()) return;
  const std::string path = TutorialsFolder + Topic + ".htm";
  if (!FileExists(path)) return;
  FormsApplication& app = FormsApplication::Current();
  // The form is freed when it closes, also when a step raised.
  struct FormFree {
    TfrmTutorial* form;
    ~FormFree() { form->Free(); }
  } owner{new TfrmTutorial(&app)};
  TfrmTutorial& form = *owner.form;
  form.DoCreate();
  // Screens wider than 800 pixels get a fixed 850 by 680 client area; narrower ones get a window
  // that covers the whole screen.
  if (kScreenWidth > 800) {
    form.ClientWidth = 850;
    form.ClientHeight = 680;
  } else {
    form.SetBounds(0, 0, kScreenWidth, kScreenHeight);
  }
  form.Browser->Navigate(path);
  form.ShowModal();
}

}  // namespace numbra
