// The content import tools' functions other game areas call directly.
#pragma once

#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

namespace game {

// A spreadsheet cell's number: decimal commas become points, a text holding "%" gives its number
// divided by 100, the empty text gives the default (0).
RValue& csv_data_to_real(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
