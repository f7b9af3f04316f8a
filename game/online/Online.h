// What the game's online features share: the player's id, the names of the level being played,
// the test for a failed connection in an HTTP reply, and the feedback form's entry point. The
// script functions are bound to globals of their own names when the game starts (the global
// scripts scr_data_analytics and scr_vezmora), so byte code and compiled units call them alike;
// compiled units may call them directly through these declarations.
//
// The endpoints and tokens of the online services are the game's settings, section [online]
// (game/core/Settings.h). The addresses are empty by default: then no request leaves, though the
// feedback form still opens and packs its report. The tokens default to the built-in ones.
#pragma once

#include <string>

#include "game/core/Contract.h"

namespace game {

// Login_get_ID(): the player's id from "ID.krd" (section "Kordi", key "ID"), made ("T_" and nine
// digits) and stored on first use. Ends with no ini file open.
RValue& Login_get_ID(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// level_atual(): the number of the level the current room is (-1 for every room of this game).
RValue& level_atual(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// level_atual_string(): the current room's name without its first "rm_", followed in the battle
// and planning rooms by "_turno_" and the battle's current turn.
RValue& level_atual_string(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// error_net_conexao(): inside an HTTP reply's event, whether async_load's "result" is one of the
// connection-failure texts, compared exactly.
RValue& error_net_conexao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// The id Login_get_ID makes from a drawn number: "T_" and the number in nine digits, zero-padded.
RValue Online_FormatPlayerId(CInstance* self, double drawn);
// Binds the four shared functions above to their globals (the part of scr_data_analytics's global
// script that is theirs).
void Online_BindShared();

// vezmora_start_vezmo(): opens the feedback form unless one is open already.
RValue& vezmora_start_vezmo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The form's package (self is the form): the record and the capture ring, oldest frame first, packed
// into the form's archive; the upload starts when the archive's save ends.
RValue& vezmora_get_enviar_feedback(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The feedback form's length rules on the lengths of its texts: "" when a send may go, else the
// text id of the warning (no name or contact; no message).
const char* Online_FeedbackWarning(double nome, double email, double discord, double mensagem);
// The form's send button pressed: false (and the warning shown) when the texts are refused, else
// the record is written and the package built and sent.
bool Online_FeedbackSendPressed(CInstance* form);

// Percent-encodes a form value: everything but the unreserved characters, so the server's form
// decoder gives back exactly the bytes sent ("+", "/" and "=" of Base64 included, and whatever a
// server-supplied id or status holds).
std::string Online_FormEncode(const std::string& s);

// The "Host" header of the feedback upload: the upload address's host (and port, as written) with
// "www." in front; an address whose host already begins with "www." keeps it as it is, and one
// with no host gives "" (no header is sent).
std::string Online_UploadHostHeader(const std::string& url);

// An address as the log may show it: sign-in details before the host ("user:password@") become
// "***@", so a password written into a configured address never reaches the log.
std::string Online_UrlForLog(const std::string& url);

// The size above which the review viewer leaves a downloaded archive packed (64 MB); tests lower
// it to keep their archives small, 0 restores it.
void Online_SetViewerArchiveLimit(double bytes);

// os_type_string(): the name of the platform the game was built for.
RValue& os_type_string(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
