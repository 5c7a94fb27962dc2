/*
 * Turns a component's dynamic type into a short name, so that window tests can compare and count
 * components as plain strings. countOfKind() relies on kindOf() for each component an owner holds
 * directly.
 */
#pragma once
// Helpers for the tests of the program's windows.
#include <string>

#include "skin/SkinButton.h"
#include "skin/SkinFrame.h"
#include "skin/StatusBar.h"
#include "skin/UrlLabel.h"
#include "ui/Actions.h"
#include "ui/Component.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/Picture.h"
#include "ui/ProgressBar.h"
#include "ui/Timer.h"
#include "web/WebBrowser.h"
#include "windows/Launcher/LauncherWindow.h"
#include "windows/Main/MainWindow.h"

namespace testsupport {

// The kind of a component as the tests name it; inert components give the kind they stand for.
inline std::string kindOf(const ui::Component* c) {
  // A failed lookup can be passed straight in: the test then shows a readable mismatch instead of
  // crashing.
  if (!c) return "(missing)";
  // The first cast that succeeds decides the name, so a class derived from another one listed here
  // has to be tested before its base.
  if (dynamic_cast<const windows::MainWindow*>(c)) return "MainWindow";
  if (dynamic_cast<const ui::Label*>(c)) return "Label";
  if (dynamic_cast<const skin::UrlLabel*>(c)) return "UrlLabel";
  if (dynamic_cast<const skin::SkinButton*>(c)) return "SkinButton";
  if (dynamic_cast<const ui::ProgressBar*>(c)) return "ProgressBar";
  if (dynamic_cast<const ui::Timer*>(c)) return "Timer";
  if (dynamic_cast<const ui::Panel*>(c)) return "Panel";
  if (dynamic_cast<const ui::Picture*>(c)) return "Picture";
  if (dynamic_cast<const skin::StatusBar*>(c)) return "StatusBar";
  if (dynamic_cast<const web::WebBrowser*>(c)) return "WebBrowser";
  if (dynamic_cast<const skin::SkinFrame*>(c)) return "SkinFrame";
  if (dynamic_cast<const ui::ActionList*>(c)) return "ActionList";
  if (dynamic_cast<const ui::ImageList*>(c)) return "ImageList";
  if (dynamic_cast<const ui::Action*>(c)) return "Action";
  if (auto* inert = dynamic_cast<const ui::InertComponent*>(c)) return inert->kind();
  return "(other)";
}

inline int countOfKind(const ui::Component& owner, const std::string& kind) {
  int n = 0;
  // Each comparison adds 0 or 1. Components nested deeper are not visited.
  for (std::size_t i = 0; i < owner.componentCount(); ++i) n += kindOf(&owner.componentAt(i)) == kind;
  return n;
}

}  // namespace testsupport
