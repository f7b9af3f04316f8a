// Match analytics: step and event lines of a match gathered in a global record, the upload of
// finished matches waiting one per line in "da_partidas_zelt.txt", and the developers' replay of
// stored matches fetched back from the server. The global script scr_data_analytics binds the
// functions to globals of their names when the game starts.
//
// The upload is switched off in every build; only a test turns it on (against its own loopback
// server). Its endpoint and the replay's are the settings `analytics_upload_url` and
// `analytics_query_url` (game/core/Settings.h), empty by default: then nothing is sent.
#pragma once

#include "game/core/Contract.h"

#define KZ_GAME_ANALYTICS(F)                                                                            \
    F(data_analytics_new_step_partida) F(data_analytics_new_event) F(data_analytics_save_new_partida) \
    F(data_analytics_partida_upload) F(data_analytics_create_view_partida)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_ANALYTICS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

// The analytics' part of scr_data_analytics's global script: its globals' first values and the
// functions' bindings.
void Analytics_Start();

// The upload switch, off unless a test turns it on.
void Analytics_SetUploadSwitch(bool on);
// The delay before the next upload attempt after a reply, in seconds: 1 after a confirmation,
// doubling with every reply that confirms nothing, at most 64.
double Analytics_RetryDelaySeconds();

// The most markers one reply makes; the rest of the reply is left out.
constexpr int32_t kAnalyticsMaxMarkers = 100000;

}  // namespace game
