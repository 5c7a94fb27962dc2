#pragma once
// The product's own texts, shared by both windows.
#include "BuildConfig.h"

#include <string>

namespace texts {
inline constexpr const char* kApplicationTitle = "朔岚微信营销软件";
inline constexpr const char* kCaption = "朔岚微信软件";
inline std::string phoneCaption() { return std::string("电话：") + build::kSupportPhone; }
}  // namespace texts
