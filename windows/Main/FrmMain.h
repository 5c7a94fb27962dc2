#pragma once
// The main window: the header band, the embedded browser showing the start page, the status bar,
// and the question before the program ends.
#include <gdk/gdk.h>
#include <sigc++/connection.h>

#include <memory>
#include <vector>

#include "skin/SkinFrame.h"
#include "ui/Panel.h"
#include "windows/Root/FrmRoot.h"

namespace web {
class WebBrowser;  // the launcher includes this header without the web engine's
}

namespace windows {

class TfrmPopup;

class TfrmMain : public TfrmRoot {
 public:
  explicit TfrmMain(const Product& product);
  ~TfrmMain() override;

  // Navigates the browser to the start page again.
  void inid();

  // Sees every queued event of the application while this window exists: keeps right-button
  // input away from the page.
  void ApplicationEvents1Message(GdkEvent* message, bool& handled);

 protected:
  void FormCreate();
  void FormClose(ui::CloseAction& action) override;

 private:
  void placeContactPanel();
  web::WebBrowser& placePageArea();
  void placeNonVisualComponents();
  // The window for a page of the site that the page opened; freed once it has closed.
  web::WebBrowser* openPopup(web::WebBrowser& opener);
  void releaseClosedPopups();

  skin::SkinFrame& suiMDIForm1_;
  ui::Panel& panel1_;
  web::WebBrowser& webBrowser1_;
  std::vector<std::unique_ptr<TfrmPopup>> popups_;
  sigc::connection popupRelease_;
};

}  // namespace windows

// The most recently created main window; empty until a mode is chosen.
extern windows::TfrmMain* frmMain;
