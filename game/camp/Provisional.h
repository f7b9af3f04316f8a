// Routines of the camp area that the game's core calls before that area lands.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// benzedeira_salvar_upgrades_gerais(), benzedeira_load_upgrades_gerais(): the faith-healer's blessing
// levels written into and read from the open ini.
RValue& benzedeira_salvar_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& benzedeira_load_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
