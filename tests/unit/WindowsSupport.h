#pragma once
// Helpers for the tests of the program's windows.
#include <string>

#include "Actions.h"
#include "Component.h"
#include "Label.h"
#include "Main/FrmMain.h"
#include "Panel.h"
#include "Picture.h"
#include "ProgressBar.h"
#include "SkinButton.h"
#include "SkinFrame.h"
#include "StatusBar.h"
#include "Timer.h"
#include "Unit1/FrmRoot1.h"
#include "UrlLabel.h"
#include "WebBrowser.h"

namespace testsupport {

// The kind of a component as the tests name it; inert components give the kind they stand for.
inline std::string kindOf(const ui::Component* c) {
  if (!c) return "(missing)";
  if (dynamic_cast<const windows::TfrmMain*>(c)) return "TfrmMain";
  if (dynamic_cast<const ui::Label*>(c)) return "Label";
  if (dynamic_cast<const ui::UrlLabel*>(c)) return "UrlLabel";
  if (dynamic_cast<const ui::SkinButton*>(c)) return "SkinButton";
  if (dynamic_cast<const ui::ProgressBar*>(c)) return "ProgressBar";
  if (dynamic_cast<const ui::Timer*>(c)) return "Timer";
  if (dynamic_cast<const ui::Panel*>(c)) return "Panel";
  if (dynamic_cast<const ui::Picture*>(c)) return "Picture";
  if (dynamic_cast<const ui::StatusBar*>(c)) return "StatusBar";
  if (dynamic_cast<const ui::WebBrowser*>(c)) return "WebBrowser";
  if (dynamic_cast<const ui::SkinFrame*>(c)) return "SkinFrame";
  if (dynamic_cast<const ui::ActionList*>(c)) return "ActionList";
  if (dynamic_cast<const ui::ImageList*>(c)) return "ImageList";
  if (dynamic_cast<const ui::Action*>(c)) return "Action";
  if (auto* inert = dynamic_cast<const ui::InertComponent*>(c)) return inert->kind();
  return "(other)";
}

inline int countOfKind(const ui::Component& owner, const std::string& kind) {
  int n = 0;
  for (std::size_t i = 0; i < owner.componentCount(); ++i) n += kindOf(&owner.componentAt(i)) == kind;
  return n;
}

}  // namespace testsupport
