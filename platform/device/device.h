#pragma once
// Facts about the device the game runs on, as a phone reports them: its language, a unique id, the
// application's version, and opening a web address.
#include <optional>
#include <string>

#include "platform/device/system_language.h"

namespace platform::Device {

// The setting `language` when given, else the desktop's locale (LC_ALL, LC_MESSAGES, then LANG).
SystemLanguage Language();

// The two-letter region of the device's locale (the setting `language` when it is a locale, else the
// desktop's): "KR" for "ko_KR.UTF-8"; none when the locale names no region.
std::optional<std::string> Region();
// Made once for this data folder (the file "device_id") and the same on every later run. Empty, with the
// reason logged, when the data folder cannot hold it.
std::string UniqueIdentifier();

std::string ApplicationVersion();

// http and https addresses only; logged, and handed to the desktop when there is a window.
void OpenURL(const std::string& url);

}  // namespace platform::Device
