#include "game/core/Contract.h"

namespace game {

}  // namespace game
