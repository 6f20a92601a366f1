// The phone as a web page sees it: vibration through navigator.vibrate (where
// the browser has it; elsewhere requests go nowhere), and an operating-system
// text that tells the game to use vibration effects.
#pragma once

namespace eng {
class AndroidBridge;
}

// The operating-system text the game reads its API level from.
inline constexpr const char* WEB_OPERATING_SYSTEM = "Android OS 14 / API-34 (browser)";

// Makes the browser's vibrator the current Android bridge; it lives until the page closes.
eng::AndroidBridge& InstallWebPhone();
