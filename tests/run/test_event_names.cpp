/*
 * Pins the exact texts that Event_GetName gives for an event type and subtype, and
 * Event_GetKeyName for a key code. The rows sit largely at the ends of number ranges and just
 * outside them, so a bound that is off by one shows as a wrong name. Collision names have their
 * own test because they depend on a process-wide resolver, which that test sets and clears itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "runner/run/EventNames.h"

namespace {

struct NameCase {
  int type;
  int subtype;
  const char* expected;
};

class EventNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(EventNameTable, MatchesExactText) {
  const NameCase& c = GetParam();
  // Compares characters, not pointers; the type and subtype in the message identify the failing
  // row.
  EXPECT_STREQ(Event_GetName(c.type, c.subtype), c.expected) << c.type << "," << c.subtype;
}

// Numbered names count from the start of their range: for type 7, subtype 25 is user event 25 - 10
// = 15, and 26 is already unknown. An unknown subtype keeps its family's prefix, "Other Event" at
// 59 but "Async Event" at 64. The step texts begin with a space and end in the bare subtype.
INSTANTIATE_TEST_SUITE_P(
    Events, EventNameTable,
    ::testing::Values(NameCase{0, 0, "Create Event"}, NameCase{1, 5, "Destroy Event"},
                      NameCase{2, 11, "Alarm Event for alarm 11"}, NameCase{3, 2, " Step Event2"},
                      NameCase{3, 0, " Step Event0"}, NameCase{5, 65, "Keyboard Event for A-key Key"},
                      NameCase{5, 0, "Keyboard Event for <no key> Key"},
                      NameCase{9, 112, "Key Press Event for F1 Key"},
                      NameCase{10, 123, "Key Release Event for F12 Key"},
                      NameCase{10, 124, "Key Release Event for <unknown> Key"},
                      NameCase{6, 0, "Mouse Event for Left Button"}, NameCase{6, 20, "Mouse Event for <unknown>"},
                      NameCase{6, 21, "Mouse Event for Joystick 1 Button 1"},
                      NameCase{6, 43, "Mouse Event for Joystick 2 Button 8"},
                      NameCase{6, 44, "Mouse Event for <unknown>"}, NameCase{6, 61, "Mouse Event for Mouse Wheel Down"},
                      NameCase{7, 62, "Async Event: HTTP"}, NameCase{7, 64, "Async Event: <unknown>"},
                      NameCase{7, 80, "Async Event: Audio Playback Ended"}, NameCase{7, 81, "Async Event: <unknown>"},
                      NameCase{7, 59, "Other Event: <unknown>"}, NameCase{7, -1, "Other Event: <unknown>"},
                      NameCase{7, 10, "Other Event: User Defined 0"}, NameCase{7, 25, "Other Event: User Defined 15"},
                      NameCase{7, 26, "Other Event: <unknown>"}, NameCase{7, 47, "Other Event: Outside View 7"},
                      NameCase{7, 50, "Other Event: Boundary View 0"}, NameCase{7, 58, "Other Event: Animation Update"},
                      NameCase{7, 30, "Other Event: Close Button"}, NameCase{8, 0, "Draw Event"},
                      NameCase{14, 0, "PreCreate Event"}, NameCase{12, 0, "<Unknown Event>"},
                      NameCase{13, 0, "<Unknown Event>"}, NameCase{-1, 0, "<Unknown Event>"}));

TEST(EventKeyName, CoversEveryFamilyAndGaps) {
  // Both sides of a gap are listed, such as 57 and 58 or 90 and 91. Negative codes must give a
  // text too.
  const std::pair<int, const char*> cases[] = {
      {0, "<no key>"},   {1, "<any key>"},  {2, "<unknown>"},   {13, "<Enter>"},  {46, "<Delete>"},
      {47, "<unknown>"}, {48, "0-key"},     {57, "9-key"},      {58, "<unknown>"}, {64, "<unknown>"},
      {90, "Z-key"},     {91, "<unknown>"}, {96, "Keypad-0"},   {105, "Keypad-9"}, {106, "Keypad *"},
      {108, "<unknown>"}, {111, "Keypad /"}, {112, "F1"},      {123, "F12"},      {124, "<unknown>"},
      {-5, "<unknown>"}, {255, "<unknown>"}};
  for (const auto& [code, text] : cases) EXPECT_STREQ(Event_GetKeyName(code), text) << code;
}

// Knows index 3 only; null for the others exercises the fallback.
const char* FakeObjectName(int32_t index) { return index == 3 ? "obj_wall" : nullptr; }

TEST(EventName, CollisionNamesTheOtherObjectThroughTheResolver) {
  Event_SetObjectNameResolver(nullptr);  // the object table names it (none here)
  EXPECT_STREQ(Event_GetName(4, 3), " Step Event<undefined>");
  Event_SetObjectNameResolver(&FakeObjectName);
  EXPECT_STREQ(Event_GetName(4, 3), " Step Eventobj_wall");
  // A resolver that returns null gives "<unknown>", while having no resolver and no object gave
  // "<undefined>" above.
  EXPECT_STREQ(Event_GetName(4, 9), " Step Event<unknown>");
  // There is no fixture to undo the setting, and later tests would otherwise get the fake names.
  Event_SetObjectNameResolver(nullptr);
}

}  // namespace
