// PROVISIONAL: this stands in for the feedback form until the feedback area lands; it does the
// least its callers need: it counts the request and opens nothing.
#include "game/presentation/Provisional.h"

#include "game/core/Contract.h"

namespace game {
namespace {
int g_opens = 0;
}

RValue& vezmora_start_vezmo(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    ++g_opens;
    RValue_SetUndefined(&result);
    return result;
}

int Provisional_FeedbackFormOpens() { return g_opens; }

}  // namespace game
