/*
 * Turns an event's type and subtype, or a key code, into the text that reports show. Event_GetName
 * picks the wording by type and leaves the subtype's part to a helper: keys, mouse, asynchronous
 * results and the remaining "other" events each have their own, while collisions ask the installed
 * resolver or the object table. Fixed texts are returned as constants, and texts with a variable
 * part are formatted into per-thread buffers that the next formatted name on that thread
 * overwrites. Codes without a text yield a placeholder, so the result is never null.
 */
#include "runner/run/EventNames.h"
#include "runner/object/Object.h"

#include <atomic>
#include <cstdio>

namespace {

// Atomic because the resolver may be installed on one thread while another is naming an event.
// Null means that Object_GetName is asked instead.
std::atomic<EventObjectNameFn> g_objectNameFn{nullptr};

// One buffer of each kind per thread: names are only read straight away (formatted into a report),
// and per-thread storage keeps a stray call from a worker from tearing the main thread's text.
thread_local char t_eventName[512];
// Kept apart from t_eventName because Event_GetName formats a key's text into that buffer; with
// one shared buffer, snprintf would read from the memory it is writing.
thread_local char t_keyName[64];

const char* MouseName(int32_t subtype) {
  switch (subtype) {
    case 0: return "Left Button";
    case 1: return "Right Button";
    case 2: return "Middle Button";
    case 3: return "No Button";
    case 4: return "Left Pressed";
    case 5: return "Right Pressed";
    case 6: return "Middle Pressed";
    case 7: return "Left Released";
    case 8: return "Right Released";
    case 9: return "Middle Released";
    case 10: return "Mouse Enter";
    case 11: return "Mouse Leave";
    case 16: return "Joystick 1 Left";
    case 17: return "Joystick 1 Right";
    case 18: return "Joystick 1 Up";
    case 19: return "Joystick 1 Down";
    case 31: return "Joystick 2 Left";
    case 32: return "Joystick 2 Right";
    case 33: return "Joystick 2 Up";
    case 34: return "Joystick 2 Down";
    case 50: return "Glob Left Button";
    case 51: return "Glob Right Button";
    case 52: return "Glob Middle Button";
    case 53: return "Glob Left Pressed";
    case 54: return "Glob Right Pressed";
    case 55: return "Glob Middle Pressed";
    case 56: return "Glob Left Released";
    case 57: return "Glob Right Released";
    case 58: return "Glob Middle Released";
    case 60: return "Mouse Wheel Up";
    case 61: return "Mouse Wheel Down";
    default: break;
  }
  static const char* const kJoy1[8] = {"Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3",
                                       "Joystick 1 Button 4", "Joystick 1 Button 5", "Joystick 1 Button 6",
                                       "Joystick 1 Button 7", "Joystick 1 Button 8"};
  static const char* const kJoy2[8] = {"Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3",
                                       "Joystick 2 Button 4", "Joystick 2 Button 5", "Joystick 2 Button 6",
                                       "Joystick 2 Button 7", "Joystick 2 Button 8"};
  // The button families are contiguous, so the offset from the first subtype is the index: 21
  // gives entry 0, "Joystick 1 Button 1", and 28 gives entry 7. The range test keeps the index
  // inside the eight entries.
  if (subtype >= 21 && subtype <= 28) return kJoy1[subtype - 21];
  if (subtype >= 36 && subtype <= 43) return kJoy2[subtype - 36];
  // Reached by the gaps between the families too, such as 12 to 15, 29, 30 and 35.
  return "<unknown>";
}

const char* AsyncName(int32_t subtype) {
  switch (subtype) {
    case 60: return "Image Loaded";
    case 61: return "Sound Loaded";
    case 62: return "HTTP";
    case 63: return "Dialog";
    case 66: return "IAP";
    case 67: return "Cloud";
    case 68: return "Networking";
    case 69: return "Steam";
    case 70: return "Social";
    case 71: return "Push";
    case 72: return "Save-Load";
    case 73: return "Audio Recording";
    case 74: return "Audio Playback";
    case 75: return "System Event";
    case 80: return "Audio Playback Ended";
    default: return "<unknown>";
  }
}

// Names of the "other" events below the asynchronous range; the numbered families are formatted
// into the caller's buffer.
const char* OtherName(int32_t subtype, char* buf, size_t size) {
  switch (subtype) {
    case 0: return "Outside Room";
    case 1: return "Intersect Boundary";
    case 2: return "Game Start";
    case 3: return "Game End";
    case 4: return "Room Start";
    case 5: return "Room End";
    case 6: return "No More Lives";
    case 7: return "Animation End";
    case 8: return "End Of Path";
    case 9: return "No More Health";
    case 30: return "Close Button";
    case 58: return "Animation Update";
    default: break;
  }
  // Sixteen user events, numbered from 0 in the text: subtype 10 reads "User Defined 0" and 25
  // reads "User Defined 15".
  if (subtype >= 10 && subtype <= 25) {
    snprintf(buf, size, "User Defined %d", subtype - 10);
    return buf;
  }
  if (subtype >= 40 && subtype <= 47) {
    snprintf(buf, size, "Outside View %d", subtype - 40);
    return buf;
  }
  // Ends at 57 because 58 is a separate event, already answered by the switch above.
  if (subtype >= 50 && subtype <= 57) {
    snprintf(buf, size, "Boundary View %d", subtype - 50);
    return buf;
  }
  return "<unknown>";
}

}  // namespace

// Passing null returns collision names to the object table.
void Event_SetObjectNameResolver(EventObjectNameFn fn) { g_objectNameFn.store(fn); }

const char* Event_GetKeyName(int32_t code) {
  switch (code) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  // Codes 48 to 57 and 65 to 90 equal the ASCII codes of 0-9 and A-Z, so the code itself is the
  // character to print: 65 gives "A-key".
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
    snprintf(t_keyName, sizeof t_keyName, "%c-key", static_cast<char>(code));
    return t_keyName;
  }
  if (code >= 96 && code <= 105) {
    snprintf(t_keyName, sizeof t_keyName, "Keypad-%d", code - 96);
    return t_keyName;
  }
  // Covers F1 to F12: 112 - 111 is 1 and 123 - 111 is 12.
  if (code >= 112 && code <= 123) {
    snprintf(t_keyName, sizeof t_keyName, "F%d", code - 111);
    return t_keyName;
  }
  return "<unknown>";
}

// Types 5, 9 and 10 call Event_GetKeyName, so they can also overwrite a key name the caller still
// holds. Copy a name before asking for another if both are needed.
const char* Event_GetName(int32_t type, int32_t subtype) {
  char* const buf = t_eventName;
  const size_t size = sizeof t_eventName;
  switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: snprintf(buf, size, "Alarm Event for alarm %d", subtype); return buf;
    case 3: snprintf(buf, size, " Step Event%d", subtype); return buf;
    case 4: {
      // Collision events carry the other object's index as subtype. The established report text
      // for them reads " Step Event" followed by that object's name; tools parse it, so it stays.
      // The object table names it unless a resolver stands in for the table.
      EventObjectNameFn fn = g_objectNameFn.load();
      // Either source may give null, which must not reach %s, hence the fallback in the next line.
      // A very long name is cut to fit the buffer.
      const char* name = fn ? fn(subtype) : Object_GetName(subtype);
      snprintf(buf, size, " Step Event%s", name ? name : "<unknown>");
      return buf;
    }
    case 5: snprintf(buf, size, "%s%s%s", "Keyboard Event for ", Event_GetKeyName(subtype), " Key"); return buf;
    case 6: snprintf(buf, size, "%s%s", "Mouse Event for ", MouseName(subtype)); return buf;
    case 7:
      // Type 7 holds two groups split at 60: subtype 62 reads "Async Event: HTTP", while 4 reads
      // "Other Event: Room Start".
      if (subtype >= 60) {
        snprintf(buf, size, "Async Event: %s", AsyncName(subtype));
      } else {
        // A local buffer is enough, since snprintf copies the part into buf before it goes out of
        // scope. The longest formatted parts, such as "User Defined 15", take 15 characters.
        char part[32];
        snprintf(buf, size, "%s%s", "Other Event: ", OtherName(subtype, part, sizeof part));
      }
      return buf;
    // The subtype is dropped, so every draw event reads the same in a report.
    case 8: return "Draw Event";
    case 9: snprintf(buf, size, "%s%s%s", "Key Press Event for ", Event_GetKeyName(subtype), " Key"); return buf;
    case 10: snprintf(buf, size, "%s%s%s", "Key Release Event for ", Event_GetKeyName(subtype), " Key"); return buf;
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
  }
}
