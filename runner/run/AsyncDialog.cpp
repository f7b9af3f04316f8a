// Asynchronous dialogs (see AsyncDialog.h).
#include "runner/run/AsyncDialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/dialog/Dialog.h"
#include "host/dialog/DialogChooser.h"
#include "runner/ds/DS.h"

namespace {

// Carries a dialog from request to event by threading each request record onto a second list,
// s_queue, beside the async list. Request links the record and opens it when nothing else is
// pending; Open starts the dialog and hands its answer-watching to PollDialog, which the poller
// calls. PostAnswer turns the answer into a finished record through the two posting functions, and
// the record's process callback then builds the event map and calls Advance, which opens the next
// dialog. The steps that touch the queue rely on the async list's re-entrant lock, so they can
// nest.
DIALOG_REQ_CONTEXT* s_queue = nullptr;  // newest first; main thread
DialogOpenHook s_hook = nullptr;

char* DupDialogText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

const char* Or(const char* text) { return text ? text : ""; }

void RemoveFromQueue(DIALOG_REQ_CONTEXT* d)
{
    // Walking the links themselves lets the head be removed like any other entry. A record that is
    // not queued is left as it is, so the destructor can call this again after Advance has done
    // so.
    for (DIALOG_REQ_CONTEXT** p = &s_queue; *p; p = &(*p)->m_pNextDialog) {
        if (*p == d) {
            *p = d->m_pNextDialog;
            d->m_pNextDialog = nullptr;
            return;
        }
    }
}

// The answer of a closed dialog, posted as its kind posts it.
void PostAnswer(const DIALOG_REQ_CONTEXT* d, const DialogAnswer& a)
{
    switch (d->m_Kind) {
    case kDialogInput:
        // Cancel discards whatever had been typed: the event sees status 0 and an empty text.
        Dialog_PostResult(d->m_ID, a.ok ? 1 : 0, a.ok ? a.text.c_str() : "");
        break;
    case kDialogQuestion:
        // The text doubles as the number: Dialog_InputResult runs strtod over it, so "1" gives
        // value 1 and "" gives value 0.
        Dialog_PostResult(d->m_ID, a.ok ? 1 : 0, a.ok ? "1" : "");
        break;
    case kDialogMessage:
        // A message has no Cancel, so a.ok is ignored.
        Dialog_PostResult(d->m_ID, 1, "OK");
        break;
    default:
        Dialog_AnswerLogin(d->m_ID, a.ok, a.text.c_str(), a.password.c_str());
        break;
    }
}

// The work callback of an open dialog: its answer once the dialog program has closed.
void PollDialog(HTTP_REQ_CONTEXT* record)
{
    DIALOG_REQ_CONTEXT* d = static_cast<DIALOG_REQ_CONTEXT*>(record);
    // Null once the answer has been taken, so a further poll cannot post it twice.
    if (!d->m_pDialog) return;
    DialogAnswer a;
    if (!Dialog_PollAsync(d->m_pDialog, &a)) return;
    Dialog_CloseAsync(d->m_pDialog);
    // Cleared because the destructor closes any dialog still held here.
    d->m_pDialog = nullptr;
    PostAnswer(d, a);
}

void Open(DIALOG_REQ_CONTEXT* d)
{
    // Set before any path below, since an answered record stays in the queue until its event and
    // Dialog_ShowNext must not open it again.
    d->m_Opened = true;
    if (s_hook) {
        s_hook(d->m_ID, d->m_Kind, d->m_pCaption, d->m_pPrompt, d->m_pDefault);
        return;
    }
    DialogTexts texts;
    texts.caption = Or(d->m_pCaption);
    texts.prompt = Or(d->m_pPrompt);
    texts.defaultText = Or(d->m_pDefault);
    // A login has no caption or prompt of its own: those two fields carry the default user name
    // and password.
    if (d->m_Kind == kDialogLogin) {
        texts.caption = "Login";
        texts.defaultText = Or(d->m_pCaption);
        texts.password = Or(d->m_pPrompt);
    }
    d->m_pDialog = Dialog_StartAsync(DialogKind(d->m_Kind), texts);
    if (d->m_pDialog) {
        d->m_pWork = PollDialog;
        return;
    }
    // Nobody can answer: a message is shown on the dialog console and acknowledged, the rest are
    // cancelled, at once.
    if (d->m_Kind == kDialogMessage) Dialog_ShowMessage(texts.caption.c_str(), texts.prompt.c_str());
    // This only marks the record finished. Its event waits for a poll, so the script has the id in
    // hand first.
    PostAnswer(d, DialogAnswer());
}

int32_t Request(int32_t kind, AsyncProcessCallback process, const char* caption, const char* prompt,
                const char* defaultText)
{
    AsyncListLock hold;
    DIALOG_REQ_CONTEXT* d = new DIALOG_REQ_CONTEXT(process, kind, caption, prompt, defaultText);
    d->m_pNextDialog = s_queue;
    s_queue = d;
    const int32_t id = d->m_ID;
    // No next entry means the queue was empty and this dialog may open now. Otherwise it waits for
    // Advance to reach it.
    if (!d->m_pNextDialog) Dialog_ShowNext();
    return id;
}

// The text of a finished request's block: its first `received` bytes, up to a zero byte.
std::string BlockText(const HTTP_REQ_CONTEXT* r, int32_t from, int32_t count)
{
    if (!r->m_pData || from < 0 || count <= 0 || from >= r->m_BlockSize) return std::string();
    // Clipping by subtraction cannot overflow, as from is already known to lie inside the block.
    if (count > r->m_BlockSize - from) count = r->m_BlockSize - from;
    const char* p = reinterpret_cast<const char*>(r->m_pData) + from;
    return std::string(p, strnlen(p, size_t(count)));
}

// After a result: the request leaves the queue and the next oldest dialog opens.
void Advance(HTTP_REQ_CONTEXT* record)
{
    // The answered record must leave first: while it is the oldest, its m_Opened flag keeps
    // Dialog_ShowNext from opening anything.
    RemoveFromQueue(static_cast<DIALOG_REQ_CONTEXT*>(record));
    Dialog_ShowNext();
}

void Finish(HTTP_REQ_CONTEXT* r, int32_t status, const char* text, int32_t blockSize, int32_t received)
{
    r->SetBlock(text, blockSize, blockSize);
    r->m_HttpStatus.store(status);
    r->m_Received.store(received);
    // Stored last, with release order, so a poller that sees the finished status also sees the
    // block, status and length written above.
    r->m_Status.store(kAsyncStatusFinished, std::memory_order_release);
}

}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(AsyncProcessCallback process, int32_t kind, const char* caption,
                                       const char* prompt, const char* defaultText)
    : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr, false),
      m_pCaption(DupDialogText(caption)),
      m_pPrompt(DupDialogText(prompt)),
      m_pDefault(DupDialogText(defaultText)),
      m_Kind(kind)
{
    // Marks the record as a dialog. HTTP requests share the id sequence, and the posting functions
    // refuse a record without this mark.
    m_Marker = 1;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT()
{
    AsyncListLock hold;
    // Needed for records deleted without an event, which never went through Advance.
    RemoveFromQueue(this);
    if (m_pDialog) Dialog_CloseAsync(m_pDialog);
    std::free(m_pCaption);
    std::free(m_pPrompt);
    std::free(m_pDefault);
}

int32_t Dialog_RequestInput(const char* caption, const char* prompt, const char* defaultText)
{
    // An input's default text is never null, so an open hook sees "" instead.
    return Request(kDialogInput, Dialog_InputResult, caption, prompt, defaultText ? defaultText : "");
}
int32_t Dialog_RequestQuestion(const char* caption, const char* prompt)
{
    // Shares the input callback, as both kinds answer with a status and a text.
    return Request(kDialogQuestion, Dialog_InputResult, caption, prompt, nullptr);
}
int32_t Dialog_RequestMessage(const char* caption, const char* message)
{
    return Request(kDialogMessage, Dialog_MessageResult, caption, message, nullptr);
}
int32_t Dialog_RequestLogin(const char* userName, const char* password)
{
    return Request(kDialogLogin, Dialog_LoginResult, userName, password, nullptr);
}

void Dialog_ShowNext()
{
    AsyncListLock hold;
    DIALOG_REQ_CONTEXT* oldest = s_queue;
    while (oldest && oldest->m_pNextDialog) oldest = oldest->m_pNextDialog;
    // Does nothing while the oldest is on screen or is answered and awaiting its event.
    if (oldest && !oldest->m_Opened) Open(oldest);
}

void Dialog_PostResult(int32_t id, int32_t status, const char* text)
{
    AsyncListLock hold;
    HTTP_REQ_CONTEXT* r = Async_FindRecord(id);
    if (!r || r->m_Marker != 1) return;
    const size_t length = std::strlen(Or(text));
    // The size counts the terminator: "abc" gives 4. The clamp keeps a huge length from
    // overflowing int32_t.
    const int32_t size = length >= size_t(INT32_MAX) ? INT32_MAX : int32_t(length + 1);
    Finish(r, status, Or(text), size, size);
}

void Dialog_PostLoginResult(int32_t id, int32_t userLength, const char* text)
{
    AsyncListLock hold;
    HTTP_REQ_CONTEXT* r = Async_FindRecord(id);
    if (!r || r->m_Marker != 1) return;
    std::string answer = Or(text);
    if (answer.size() >= size_t(INT32_MAX)) answer.resize(INT32_MAX - 1);
    // A length outside the text counts as an empty user name, which leaves the status at 0.
    if (userLength < 0 || size_t(userLength) > answer.size()) userLength = 0;
    int32_t status = 0;
    if (userLength != 0) {
        // Splits the text in place: "bob#pw" with length 3 becomes "bob", a zero byte and "pw",
        // with status 4, block size 7 and received 3.
        if (size_t(userLength) < answer.size()) answer[size_t(userLength)] = '\0';
        status = userLength + 1;
    }
    const int32_t size = int32_t(answer.size() + 1);
    Finish(r, status, answer.c_str(), size, userLength);
}

void Dialog_AnswerLogin(int32_t id, bool ok, const char* userName, const char* password)
{
    if (!ok) {
        Dialog_PostLoginResult(id, 0, "");
        return;
    }
    const std::string user = Or(userName);
    // The separator is found by the name's length, not by searching, so a user name may itself
    // contain '#'.
    const std::string text = user + "#" + Or(password);
    Dialog_PostLoginResult(id, int32_t(user.size()), text.c_str());
}

int32_t Dialog_InputResult(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap)
{
    const std::string text = BlockText(record, 0, record->m_Received.load());
    const DSMapPair pairs[] = {
        {"id", double(record->m_ID), nullptr},
        {"status", double(record->m_HttpStatus.load()), nullptr},
        {"result", 0.0, text.c_str()},
        {"value", std::strtod(text.c_str(), nullptr), nullptr},
    };
    *outMap = DS_MapCreateFromPairs(4, pairs);
    // Runs before the event fires, so the next dialog opens ahead of the script's handling of this
    // answer.
    Advance(record);
    return kAsyncEventDialog;
}

int32_t Dialog_MessageResult(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap)
{
    const DSMapPair pairs[] = {{"id", double(record->m_ID), nullptr}, {"status", 1.0, nullptr}};
    *outMap = DS_MapCreateFromPairs(2, pairs);
    Advance(record);
    return kAsyncEventDialog;
}

int32_t Dialog_LoginResult(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap)
{
    // Received holds the user name's length here. For "bob#pw" it is 3, so the password starts at
    // 4, and the count is clipped to the 3 bytes left. After Cancel the block is 1 byte, so the
    // password is empty.
    const int32_t received = record->m_Received.load();
    const std::string user = BlockText(record, 0, received);
    const std::string password =
        received + 1 < record->m_BlockSize ? BlockText(record, received + 1, record->m_BlockSize) : std::string();
    const DSMapPair pairs[] = {
        {"id", double(record->m_ID), nullptr},
        {"username", 0.0, user.c_str()},
        {"password", 0.0, password.c_str()},
        {"status", double(record->m_HttpStatus.load()), nullptr},
    };
    *outMap = DS_MapCreateFromPairs(4, pairs);
    Advance(record);
    return kAsyncEventDialog;
}

void Dialog_SetOpenHook(DialogOpenHook hook) { s_hook = hook; }

int32_t Dialog_PendingCount()
{
    AsyncListLock hold;
    int32_t n = 0;
    for (DIALOG_REQ_CONTEXT* d = s_queue; d; d = d->m_pNextDialog) ++n;
    return n;
}
