#pragma once
// The main window: the header band, the embedded browser showing the start page, the status bar,
// and the question before the program ends.
#include <gdk/gdk.h>

#include "Root/FrmRoot.h"

namespace ui {
class WebBrowser;
}

namespace windows {

class TfrmMain : public TfrmRoot {
 public:
  TfrmMain();
  ~TfrmMain() override;

  // Navigates the browser to the start page again; always succeeds.
  bool inid();

  // Sees every queued event of the application while this window exists: keeps right-button
  // input and context-menu requests away from the page.
  void ApplicationEvents1Message(GdkEvent* message, bool& handled);

 protected:
  void FormCreate();
  void FormClose(ui::CloseAction& action) override;

 private:
  ui::WebBrowser* browser_ = nullptr;  // WebBrowser1, asked for on every queued event
};

}  // namespace windows

// The most recently created main window; empty until a mode is chosen.
extern windows::TfrmMain* frmMain;
