#pragma once
// The product's own texts, shared by both windows.
#include <string>

#include "BuildConfig.h"

namespace texts {
// Brandable: the APP_TITLE and APP_CAPTION build options.
inline constexpr const char* kApplicationTitle = build::kApplicationTitle;
inline constexpr const char* kCaption = build::kCaption;
inline std::string phoneCaption() {
  return std::string("电话：") + build::kSupportPhone;
}
}  // namespace texts
