#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {

}  // namespace game
