#pragma once
// The launcher: explains the online and offline modes, offers a button for each and, once one is
// pressed, hands over to the main window after six seconds while its progress bar advances.
#include "Root/FrmRoot.h"
#include "Timer.h"

namespace windows {

class TfrmRoot1 : public TfrmRoot {
 public:
  TfrmRoot1();
  ~TfrmRoot1() override;

  void suiButton1Click();
  void suiButton2Click();
  void Timer1Timer();
  void Timer2Timer();

  bool modeChosen() const { return modeChosen_; }

 private:
  bool modeChosen_ = false;
};

}  // namespace windows

// The launcher, the application's main form.
extern windows::TfrmRoot1* frmRoot1;
