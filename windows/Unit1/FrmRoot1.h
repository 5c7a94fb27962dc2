#pragma once
// The launcher: explains the online and offline modes, offers a button for each and, once one is
// pressed, hands over to the main window after six seconds while its progress bar advances.
#include <functional>

#include "skin/SkinButton.h"
#include "skin/SkinFrame.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/Timer.h"
#include "windows/Root/FrmRoot.h"

namespace windows {

class TfrmMain;

class TfrmRoot1 : public TfrmRoot {
 public:
  explicit TfrmRoot1(const Product& product);
  ~TfrmRoot1() override;

  void suiButton1Click();
  void suiButton2Click();
  void Timer1Timer();
  void Timer2Timer();

  bool modeChosen() const { return modeChosen_; }

  // Makes the main window for a mode press: the module loader; replaceable for tests.
  using MainFormFactory = std::function<TfrmMain&(ui::Component& owner, const Product& product)>;
  MainFormFactory mainFormFactory;

 private:
  void placeModeTexts();

  skin::SkinFrame& suiForm1_;
  ui::Panel& panel1_;
  skin::SkinButton& suiButton1_;
  skin::SkinButton& suiButton2_;
  ui::ProgressBar& progressBar1_;
  ui::Timer& timer1_;
  ui::Timer& timer2_;
  bool modeChosen_ = false;
};

}  // namespace windows

// The launcher, the application's main form.
extern windows::TfrmRoot1* frmRoot1;
