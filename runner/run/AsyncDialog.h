// Asynchronous dialogs: text input, question, message and login requests whose answers arrive
// later as the dialog event (subtype 63). Each request is an asynchronous request record
// (AsyncCompletion.h) sharing the list, the lock, the id counter and the poller with every other
// kind, so dialog ids and HTTP request ids are one sequence.
//
// Requests queue up; only the oldest is on screen. When its answer has been delivered as an event
// it leaves the queue and the next oldest opens. The dialogs themselves run in the background
// through host/dialog/DialogChooser.h; when no dialog can be shown (headless, no display, console
// mode, no dialog program) a request is answered at once: Cancel for input, question and login,
// OK for a message (whose text goes to the dialog console). Tests install an open hook and answer
// with Dialog_PostResult / Dialog_PostLoginResult themselves.
//
// Result maps (async_load of the event):
//   input     "id", "status" (1 OK, 0 Cancel), "result" (the text, "" on Cancel), "value" (strtod)
//   question  "id", "status" (1 Yes, 0 No), "result" ("1" or ""), "value" (1 or 0)
//   message   "id", "status" (1)
//   login     "id", "username", "password", "status" (user name bytes + 1 after OK with a user
//             name; 0 after Cancel or with an empty user name)
//
// Main thread, except Dialog_PostResult and Dialog_PostLoginResult (any thread, under
// "HttpMutex").
#pragma once
#include <cstdint>

#include "runner/run/AsyncCompletion.h"

class CDialogProcess;

enum : int32_t { kDialogInput = 0, kDialogQuestion = 1, kDialogMessage = 2, kDialogLogin = 3 };

struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    DIALOG_REQ_CONTEXT(AsyncProcessCallback process, int32_t kind, const char* caption, const char* prompt,
                       const char* defaultText);
    ~DIALOG_REQ_CONTEXT() override;

    DIALOG_REQ_CONTEXT* m_pNextDialog = nullptr;  // the pending queue, newest first
    char* m_pCaption = nullptr;   // login: the user-name default
    char* m_pPrompt = nullptr;    // message: the message; login: the password default
    char* m_pDefault = nullptr;   // text input only
    int32_t m_Kind = kDialogInput;
    bool m_Opened = false;
    CDialogProcess* m_pDialog = nullptr;  // the dialog on screen, while it runs
};

// Queue a dialog; the request id.
int32_t Dialog_RequestInput(const char* caption, const char* prompt, const char* defaultText);
int32_t Dialog_RequestQuestion(const char* caption, const char* prompt);
int32_t Dialog_RequestMessage(const char* caption, const char* message);
int32_t Dialog_RequestLogin(const char* userName, const char* password);
// Opens the oldest pending dialog unless one is open already.
void Dialog_ShowNext();

// Finishes the request with this id: status 7, `status` in its HTTP-status field, the text (and
// its terminator) as its data block. An id no longer in the list is dropped.
void Dialog_PostResult(int32_t id, int32_t status, const char* text);
// A login's answer: `text` is the user name, '#', the password; the user name is its first
// userLength bytes.
void Dialog_PostLoginResult(int32_t id, int32_t userLength, const char* text);
// Builds the login text from its parts and posts it (OK with the two texts, or Cancel).
void Dialog_AnswerLogin(int32_t id, bool ok, const char* userName, const char* password);

// The process callbacks (event subtype 63).
int32_t Dialog_InputResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
int32_t Dialog_MessageResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
int32_t Dialog_LoginResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);

// Tests: called instead of showing a dialog when installed (kind, id and the request's texts).
using DialogOpenHook = void (*)(int32_t id, int32_t kind, const char* caption, const char* prompt,
                                const char* defaultText);
void Dialog_SetOpenHook(DialogOpenHook hook);
// Dialogs queued and not yet delivered.
int32_t Dialog_PendingCount();
