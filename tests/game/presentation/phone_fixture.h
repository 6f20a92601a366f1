// A pretend Android phone for the length of a test, so vibration requests go
// through and log their "[VibratorManager]:Trigger" lines.
#pragma once

#include "game/presentation/android_taptic.h"
#include "game/presentation/vibrator_manager.h"
#include "platform/host/android.h"
#include "platform/host/device.h"

struct PretendPhone {
  eng::RecordingAndroidBridge bridge;

  PretendPhone() {
    eng::SystemInfo::SetOperatingSystem("Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)");
    AndroidTaptic::ResetForTest();
    VibratorManager::ResetForTest();
    eng::AndroidBridge::SetCurrent(&bridge);
  }
  ~PretendPhone() {
    eng::AndroidBridge::SetCurrent(nullptr);
    eng::SystemInfo::Reset();
    AndroidTaptic::ResetForTest();
    VibratorManager::ResetForTest();
  }
  PretendPhone(const PretendPhone&) = delete;
  PretendPhone& operator=(const PretendPhone&) = delete;
};
