#pragma once
// The main window: the header band, the embedded browser showing the start page, the status bar,
// and the question before the program ends.
#include "Root/FrmRoot.h"

namespace windows {

class TfrmMain : public TfrmRoot {
 public:
  TfrmMain();
  ~TfrmMain() override;

  // Navigates the browser to the start page again; always succeeds.
  bool inid();

 protected:
  void FormCreate();
  void FormClose(ui::CloseAction& action) override;
};

}  // namespace windows

// The most recently created main window; empty until a mode is chosen.
extern windows::TfrmMain* frmMain;
