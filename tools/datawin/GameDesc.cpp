/*
 * Gives CGame memberwise copies and moves; a copied sprite shares its SSequence with the original.
 */
#include "tools/datawin/GameDesc.h"

namespace kztools {

CGame::CGame() = default;
CGame::~CGame() = default;
CGame::CGame(const CGame&) = default;
CGame::CGame(CGame&&) noexcept = default;
CGame& CGame::operator=(const CGame&) = default;
CGame& CGame::operator=(CGame&&) noexcept = default;

}  // namespace kztools
