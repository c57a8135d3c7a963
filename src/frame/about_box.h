#pragma once
// The About box: the product logo, the version and build, a citation the user can copy, and links to the licence
// agreement and to support. nb_showabout shows it as the main form of a fresh application object.
#include <string>

#include "platform/forms.h"

namespace numbra {

class TfrmAbout : public platform::Form {
 public:
  explicit TfrmAbout(platform::Component* owner);

  platform::Image* imLogo;
  platform::Label* lblVersion;
  platform::Image* imBar_top;
  platform::Image* imBar0;
  platform::Image* imBar1;
  platform::Label* gbCitation;
  platform::Label* lblCitate;
  platform::Label* btnCopyCitation;
  platform::Label* lblLicAgreement;
  platform::Button* lblEmail;
  platform::Button* btnOK;

  void FormCreate(platform::Component* Sender);
  void FormActivate(platform::Component* Sender);
  void FormShow(platform::Component* Sender);
  void btnOKClick(platform::Component* Sender);
  void lblEmailClick(platform::Component* Sender);
  void lblLicAgreementClick(platform::Component* Sender);
  void btnCopyCitationClick(platform::Component* Sender);
};

// The support address (machine setting "SupportAddress" of the product key, else the built-in one) as a mail link.
std::string SupportLink();

// Shows the About box and returns when it is closed.
void ShowAboutBox();

}  // namespace numbra
