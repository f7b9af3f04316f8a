/*
 * Holds the one shared set of gesture thresholds, initially the defaults.
 */
#include "runner/io/IO_GestureSettings.h"

namespace {
GestureSettings s_settings;
}

GestureSettings& Gesture_Settings() { return s_settings; }
void Gesture_ResetSettings() { s_settings = GestureSettings(); }
