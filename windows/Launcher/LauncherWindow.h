#pragma once
// The launcher: explains the online and offline modes, offers a button for each and, once one is
// pressed, hands over to the main window after six seconds while its progress bar advances. With
// the application on a session bus it also puts the program in the tray and on the dock's icon.
#include <memory>

#include "skin/SkinButton.h"
#include "skin/SkinFrame.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/Timer.h"
#include "windows/Base/BaseWindow.h"
#include "windows/Base/MainWindowInterface.h"
#include "windows/Launcher/TrayAndBadge.h"

namespace windows {

class LauncherWindow : public BaseWindow {
 public:
  explicit LauncherWindow(const Product& product);
  ~LauncherWindow() override;

  // Either mode button: creates the hidden main window, which starts loading the start page, and
  // starts the hand-over and progress timers.
  void onModeChosen();
  // The offline button presses the online one: both modes behave alike.
  void onOfflineModeChosen();
  // Six seconds after a mode was chosen: shows the main window and hides the launcher.
  void handOver();
  // Every second until the hand-over: the progress bar advances by one step.
  void advanceProgress();
  // The tray's "退出": closes the window the user works in as its close button does, the main
  // window after the hand-over (its exit question), the launcher before.
  void quit();

  bool modeChosen() const { return modeChosen_; }
  // The main window created for the chosen mode, owned by the launcher; nullptr before.
  MainWindowInterface* mainWindow() const { return mainWindow_; }

  // Makes the main window for a mode press: the module loader; replaceable for tests.
  MainWindowFactory mainWindowFactory;

 private:
  void placeModeTexts();

  skin::SkinFrame& frame_;
  ui::Panel& headerBand_;
  skin::SkinButton& onlineButton_;
  skin::SkinButton& offlineButton_;
  ui::ProgressBar& progressBar_;
  ui::Timer& handOverTimer_;
  ui::Timer& progressTimer_;
  MainWindowInterface* mainWindow_ = nullptr;
  bool modeChosen_ = false;
  bool handedOver_ = false;
  std::unique_ptr<TrayAndBadge> trayAndBadge_;
};

}  // namespace windows
