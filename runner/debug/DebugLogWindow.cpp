// The log window: everything printed on the runner's consoles, with a command line under it that
// calls a built-in or script by name with literal arguments (or prints a built-in variable; echo
// and results go to the info console, which always prints and so reaches the log),
// completes names in a popup and keeps a history of entries.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "runner/code/Code_Function.h"
#include "runner/datafile/DataFile.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_Script.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/VariableAccess.h"
#include "runner/object/Object.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Mutex.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueText.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/vm/VM_Errors.h"

namespace {

// Counted in bytes and checked after each append.
constexpr size_t kLogLimit = 10240;

Mutex& LogMutex()
{
    // Made on first use and not destroyed, so code that prints while other statics are being set
    // up or torn down still finds it. LogText does the same for the text.
    static Mutex* m = new Mutex("g_ImGuiTextMutex");
    return *m;
}
std::string& LogText()
{
    static auto* text = new std::string();
    return *text;
}

// Holds the log mutex for a scope. Draw opens a gap in it by hand around a command and must have
// the mutex back before the destructor runs.
struct LockLog {
    LockLog() { LogMutex().Lock(); }
    ~LockLog() { LogMutex().Unlock(); }
};

// Where the log may be cut so that it keeps at most the limit: after the first line break that
// ends beyond the excess ("\r\n" and "\n\r" count as one), so the log always starts a line; 0 (keep
// everything) while no such break exists, until one arrives.
size_t TrimPoint(const std::string& log)
{
    // The subtraction is unsigned, so the log must be longer than the limit;
    // DebugOverlay_AppendLog checks that before calling.
    const size_t excess = log.size() - kLogLimit;
    for (size_t i = 0; i < log.size(); ++i) {
        const char c = log[i];
        if (c != '\r' && c != '\n') continue;
        size_t end = i + 1;
        // The second character must differ from the first, so "\n\n" stays two breaks.
        if (end < log.size() && (log[end] == '\r' || log[end] == '\n') && log[end] != c) ++end;
        // For a log of 10250 bytes the excess is 10: a break ending at 8 is passed over, one
        // ending at 13 is taken and leaves 10237 bytes.
        if (end > excess) return end;
        i = end - 1;
    }
    return 0;
}

// The text of a value as messages print it.
std::string ValueText(const RValue* v)
{
    char start[256];
    start[0] = 0;
    char* buffer = start;
    char* cursor = start;
    int32_t capacity = sizeof start;
    // Text goes into the stack array first. If it outgrows that, buffer comes back pointing at a
    // heap block, which is copied into the result before it is freed.
    RValue_AppendText(&cursor, &buffer, &capacity, v, start);
    std::string text = buffer;
    if (buffer != start) KZ_FREE(buffer);
    return text;
}

CInstance* GlobalInstance() { return reinterpret_cast<CInstance*>(GC_GetGlobalObject()); }

void ReadMember(KZObjectBase* holder, const char* name, RValue* out)
{
    // With no holder the output keeps its initial value, which lets PrintException pass null for a
    // thrown value that is not an object.
    if (holder) Variable_GetValueDirect(holder, Variable_GetOrAddSlot(name), INT32_MIN, out, false, false);
}

// The error report of a script exception: its message, then each line of its stack trace.
void PrintException(const RValue& thrown)
{
    RValue message, trace;
    KZObjectBase* obj = RValue_Kind(&thrown) == VALUE_OBJECT ? thrown.obj : nullptr;
    ReadMember(obj, "message", &message);
    ReadMember(obj, "stacktrace", &trace);
    std::string text = "ERROR : ";
    if (RValue_Kind(&message) == VALUE_STRING) text += RValue_StringOrEmpty(&message);
    KZ_INFO_PRINTF("%s\n", text.c_str());
    if (RValue_Kind(&trace) == VALUE_ARRAY && trace.arr)
        for (int32_t k = 0; k < trace.arr->length; ++k) {
            const RValue& line = trace.arr->items[k];
            // A trace entry that is not a string prints as an empty line.
            KZ_INFO_PRINTF("%s\n", RValue_Kind(&line) == VALUE_STRING ? RValue_StringOrEmpty(&line) : "");
        }
    RValue_Free(&message);
    RValue_Free(&trace);
}

void Execute(const std::vector<char*>& tokens)
{
    // The list must not be empty. The name is looked up as a built-in function, then a script,
    // then a built-in variable, so a function hides a variable of the same name.
    const char* name = tokens[0];
    int32_t index = -1;
    if (!Code_Function_Find(name, &index) || index < 0) {
        const int32_t script = Script_FindByName(name);
        // Scripts share one number range with the built-ins, shifted up by kFunctionIndexScript.
        index = script >= 0 ? kFunctionIndexScript + script : -1;
    }
    if (index < 0) {
        const int32_t variable = Variable_BuiltIn_Find(name);
        if (variable >= 0) {
            RValue value;
            // The variable is read with the global object as the instance; further words on the
            // line are ignored.
            Variable_BuiltIn_Get(GlobalInstance(), variable, INT32_MIN, &value);
            KZ_INFO_PRINTF("%s\n", ValueText(&value).c_str());
            RValue_Free(&value);
        } else {
            KZ_INFO_PRINTF("ERROR : unknown command \"%s\"\n", name);
        }
        return;
    }
    // Slot 0 takes the function index, as script_execute expects, so the name's place is reused:
    // "foo 1 2" gives three values, the index, 1 and 2.
    std::vector<RValue> args(tokens.size());
    RValue_SetReal(&args[0], double(index));
    for (size_t k = 1; k < tokens.size(); ++k) {
        const char* t = tokens[k];
        RValue& a = args[k];
        double number = 0;
        // The first test that fits decides the type. Quotes come first, so "12" in quotes stays
        // text while a bare 12 becomes a number, and an asset name wins over true, false and
        // numbers.
        if (t[0] == '"') {
            // The token without its quotes; a lone quote is the empty text.
            const size_t n = std::strlen(t);
            const std::string inner = n >= 2 ? std::string(t + 1, n - 2) : std::string();
            RValue_SetString(&a, inner.c_str());
        } else if (std::strcmp(t, "global") == 0) {
            a.obj = GC_GetGlobalObject();
            a.flags = 0;
            a.kind = VALUE_OBJECT;
        } else if (Asset_GetRefByName(t, &a)) {
        } else if (std::strcmp(t, "true") == 0 || std::strcmp(t, "false") == 0) {
            RValue_SetBool(&a, t[0] == 't');
        } else if (String_ParseNumber(t, &number)) {
            RValue_SetReal(&a, number);
        } else {
            // A bare word that fits nothing else is passed as text, so quotes are needed just for
            // text with blanks or text that would match an earlier test.
            RValue_SetString(&a, t);
        }
    }
    RValue result;
    // Nothing may escape from here: Draw has released the log mutex around the command, and an
    // exception passing through would skip taking it back and the ImGui calls that close the
    // window.
    try {
        F_script_execute(result, GlobalInstance(), GlobalInstance(), int32_t(args.size()), args.data());
        KZ_INFO_PRINTF("%s\n", ValueText(&result).c_str());
    } catch (KZVXLException& e) {
        PrintException(e.value);
    } catch (...) {
        KZ_INFO_PRINTF("%s\n", "ERROR : unhandled exception");
    }
    RValue_Free(&result);
    for (RValue& a : args) RValue_Free(&a);
}

// Candidate order: names that begin with the word first, then shorter, then byte order.
bool CandidateBefore(const char* a, const char* b, const char* word)
{
    // For the word "dr", "draw" comes before "redraw" because it begins with the word, and before
    // "draw_text" because it is shorter.
    const size_t n = std::strlen(word);
    const bool pa = std::strncmp(a, word, n) == 0, pb = std::strncmp(b, word, n) == 0;
    if (pa != pb) return pa;
    const size_t la = std::strlen(a), lb = std::strlen(b);
    if (la != lb) return la < lb;
    return std::strcmp(a, b) < 0;
}

struct HistoryEntry {
    std::string text;
};

// The command line is edited by ImGui, so completion and history work through Callback, which runs
// inside InputText. A candidate is accepted in two steps: Enter or a click sets m_chosen, and a
// later callback puts the name into the text.
class VXLogWindow : public VXDebugWindowBase {
public:
    VXLogWindow() : VXDebugWindowBase("Log", kOverlayLog) { m_input[0] = 0; }

    void Draw() override
    {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        ImGui::Begin("console", &open);
        m_expanded = !ImGui::IsWindowCollapsed();
        if (m_expanded) {
            // The text is drawn from the shared string without a copy, so appends must wait until
            // the contents are drawn.
            LockLog lock;
            const ImGuiStyle& style = ImGui::GetStyle();
            // A negative height leaves that much room at the bottom for the command line.
            ImGui::BeginChild("scrolling", ImVec2(0, -(ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y)), false,
                              ImGuiWindowFlags_HorizontalScrollbar);
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
            const std::string& log = LogText();
            ImGui::TextUnformatted(log.data(), log.data() + log.size());
            ImGui::PopStyleVar();
            if (m_scrollToEnd) ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
            ImGui::Separator();
            if (ImGui::IsWindowAppearing() || m_focusRequest) {
                ImGui::SetKeyboardFocusHere();
                m_focusRequest = false;
            }
            ImGui::PushItemWidth(-(style.ItemSpacing.x * 12));
            ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                        ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
            if (m_popupOpen) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
            const bool entered = ImGui::InputText("##Console", m_input, sizeof m_input, flags, Callback, this);
            if (entered) {
                // With the popup open, Enter accepts the highlighted name instead of running the
                // line.
                if (m_popupOpen) {
                    m_chosen = m_selected;
                } else {
                    m_scrollToEnd = true;
                    LogMutex().Unlock();  // the command prints into the log
                    Submit(m_input);
                    // Taken again because the LockLog above will release it at the end of the
                    // block.
                    LogMutex().Lock();
                    m_input[0] = 0;
                    m_focusRequest = true;
                    m_historyPos = -1;
                    m_popupOpen = false;
                    m_selected = -1;
                }
            }
            // Enter or a click in the popup leaves the field inactive, and its callback runs just
            // while it is active. Focus goes back to it so that the chosen name can be inserted.
            if (m_chosen != -1) ImGui::SetKeyboardFocusHere(-1);
            // These describe the last item drawn, so they must be read before the buttons; they
            // place the popup under the field.
            const ImVec2 lineMin = ImGui::GetItemRectMin(), lineSize = ImGui::GetItemRectSize();
            // Focus returns to the command line when nothing else is active. Frames with a mouse
            // click are left out so the click can reach what it was aimed at.
            if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
                !ImGui::IsMouseClicked(0)) {
                if (ImGui::IsKeyPressed(27)) {
                    m_popupOpen = false;
                    m_chosen = m_selected = -1;
                    // Writing to the buffer directly works here because the field is inactive; an
                    // active field edits a copy of its own.
                    m_input[0] = 0;
                }
                ImGui::SetKeyboardFocusHere(-1);
            }
            m_popupPos = ImVec2(lineMin.x, lineMin.y + lineSize.y);
            m_popupSize = ImVec2(lineSize.x - 60, 4 * ImGui::GetFrameHeightWithSpacing());
            ImGui::PopItemWidth();
            ImGui::SameLine();
            // The swap gives the memory back as well. DebugOverlay_ClearLog would take the mutex
            // that is already held here.
            if (ImGui::Button("Clear")) std::string().swap(LogText());
            ImGui::SameLine();
            if (ImGui::Button("Copy")) ImGui::LogToClipboard();
        }
        StoreCollapsed();
        // Asked before End, since it refers to the current window.
        const bool windowFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow);
        ImGui::End();
        // The lock is already released here. A collapsed window shows no popup, as its position
        // was not updated in this frame.
        if (m_popupOpen && m_expanded) DrawPopup(windowFocused);
    }

    // Enter on a line: the echo, then the command (an empty line runs nothing and is not kept).
    void Submit(const char* line)
    {
        std::string copy = line;
        // Tokenizing writes zeros into the text, so it gets a buffer of its own and the copy stays
        // whole for the history and the echo. The tokens point into this buffer, which must
        // outlive Execute.
        std::vector<char> text(copy.begin(), copy.end());
        text.push_back(0);
        const std::vector<char*> tokens = DebugConsole_Tokenize(text.data());
        if (tokens.empty()) return;
        // Kept before it runs, so a command that fails can be recalled too.
        m_history.push_back(copy);
        KZ_INFO_PRINTF(">%s\n", copy.c_str());
        Execute(tokens);
    }

    // The history in the command line: Up from no browsing takes the newest, then older; Down
    // newer; past either end it wraps to the other.
    void Browse(bool up, ImGuiInputTextCallbackData* data)
    {
        const int count = int(m_history.size());
        if (count == 0) return;
        // With three entries, the first key of either direction shows entry 2; Up then gives 1, 0
        // and 2 again, while Down from 2 gives 0.
        if (m_historyPos < 0) m_historyPos = count - 1;
        else if (up) m_historyPos = m_historyPos > 0 ? m_historyPos - 1 : count - 1;
        else m_historyPos = m_historyPos + 1 < count ? m_historyPos + 1 : 0;
        // DebugConsole_BrowseHistory passes null and reads the position afterwards. In the window
        // the text is changed through ImGui's calls, which keep its cursor and length right.
        if (data) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, m_history[size_t(m_historyPos)].c_str());
        }
    }

    // The word before the cursor; the candidates are rebuilt when the word changes.
    void UpdateCompletion(const char* buffer, int cursor)
    {
        // For "foo draw_s" with the cursor at 10, the walk stops at 4 and the word is "draw_s".
        int start = cursor;
        while (start > 0 && buffer[start - 1] != ' ' && buffer[start - 1] != '\t') --start;
        const std::string word(buffer + start, buffer + cursor);
        // An open popup calls this in each frame the field is active, so the name tables are
        // searched again only for a new word.
        if (word.size() < 2 || word == m_lastWord) return;
        m_lastWord = word;
        m_candidates = DebugConsole_FindCandidates(word.c_str());
        if (!m_candidates.empty()) {
            m_popupOpen = true;
            m_selected = 0;
            // Asks Draw to focus the command line in the next frame, because the popup appears as
            // a window of its own.
            m_focusRequest = true;
        }
    }

    std::vector<std::string> m_history;
    // Index into m_history of the entry shown, or -1 while not browsing.
    int m_historyPos = -1;
    // Pointers to names held by the tables they came from, not copies.
    std::vector<const char*> m_candidates;
    std::string m_lastWord;
    bool m_popupOpen = false;
    // The highlighted row and the accepted one, as indices into m_candidates; -1 means none.
    int m_selected = -1, m_chosen = -1;

private:
    static int Callback(ImGuiInputTextCallbackData* data)
    {
        // ImGui takes a plain function, so the window comes back through the user data given to
        // InputText.
        auto* self = static_cast<VXLogWindow*>(data->UserData);
        switch (data->EventFlag) {
        case ImGuiInputTextFlags_CallbackCompletion:
            self->UpdateCompletion(data->Buf, data->CursorPos);
            break;
        case ImGuiInputTextFlags_CallbackHistory: {
            const bool up = data->EventKey == ImGuiKey_UpArrow;
            if (self->m_popupOpen) {
                const int n = int(self->m_candidates.size());
                // The arrows move the highlight while the popup is open and wrap: with four rows,
                // Up from 0 goes to 3 and Down from 3 goes to 0.
                if (n > 0) self->m_selected = up ? (self->m_selected <= 0 ? n - 1 : self->m_selected - 1)
                                                 : (self->m_selected + 1) % n;
                self->m_scrollRequest = true;
            } else {
                self->Browse(up, data);
            }
            break;
        }
        case ImGuiInputTextFlags_CallbackAlways:
            // Typing alone does not open the popup; the completion key does. Once open, it follows
            // the word being typed until a row is chosen.
            if (!self->m_popupOpen) break;
            if (self->m_chosen == -1) {
                self->UpdateCompletion(data->Buf, data->CursorPos);
                break;
            }
            // The list may have been rebuilt since the row was chosen, so the index is checked
            // again.
            if (self->m_chosen < int(self->m_candidates.size())) {
                int start = data->CursorPos;
                while (start > 0 && data->Buf[start - 1] != ' ' && data->Buf[start - 1] != '\t') --start;
                // The part of the word before the cursor is replaced and the rest of the line
                // stays: "foo dr 1" with the cursor after "dr" becomes "foo draw 1" if "draw" was
                // chosen.
                data->DeleteChars(start, data->CursorPos - start);
                data->InsertChars(start, self->m_candidates[size_t(self->m_chosen)]);
            }
            self->m_popupOpen = false;
            self->m_chosen = self->m_selected = -1;
            break;
        default:
            break;
        }
        return 0;
    }

    void DrawPopup(bool windowFocused)
    {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
        ImGui::SetNextWindowPos(m_popupPos, ImGuiCond_Always);
        ImGui::SetNextWindowSize(m_popupSize, ImGuiCond_Always);
        ImGui::Begin("input_popup", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar |
                         ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
        // Keeps the rows out of Tab order, so Tab stays with the command line as its completion
        // key.
        ImGui::PushAllowKeyboardFocus(false);
        for (int i = 0; i < int(m_candidates.size()); ++i) {
            const bool selected = i == m_selected;
            if (selected) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1, 0, 0, 1));
            // The same name can come from two tables, so the row number keeps the ids apart.
            ImGui::PushID(i);
            if (ImGui::Selectable(m_candidates[size_t(i)], selected)) m_chosen = i;
            ImGui::PopID();
            if (selected) {
                ImGui::PopStyleColor();
                // Scrolls just after an arrow key, so the list can otherwise be scrolled by mouse.
                if (m_scrollRequest) {
                    ImGui::SetScrollHereY(0.5f);
                    m_scrollRequest = false;
                }
            }
        }
        ImGui::PopAllowKeyboardFocus();
        const bool popupFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow);
        ImGui::End();
        ImGui::PopStyleVar();
        // Both windows are asked because a click on a row moves the focus from the console to the
        // popup; focus anywhere else closes it.
        if (!windowFocused && !popupFocused) m_popupOpen = false;
    }

    char m_input[1024];
    bool m_scrollToEnd = true, m_focusRequest = false, m_scrollRequest = false, m_expanded = false;
    ImVec2 m_popupPos, m_popupSize;
};

// Does not own the window; the pointer returned by DebugOverlay_MakeLogWindow does.
VXLogWindow* s_console = nullptr;

}  // namespace

void DebugOverlay_AppendLog(const char* text)
{
    if (!text) return;
    LockLog lock;
    std::string& log = LogText();
    log += text;
    // TrimPoint may return 0, in which case nothing is erased and the log stays over the limit for
    // now.
    if (log.size() > kLogLimit) log.erase(0, TrimPoint(log));
}

std::vector<char> DebugOverlay_GetLog()
{
    LockLog lock;
    // A copy made under the lock, without a terminating zero.
    return std::vector<char>(LogText().begin(), LogText().end());
}

void DebugOverlay_ClearLog()
{
    LockLog lock;
    LogText().clear();
}

std::vector<char*> DebugConsole_Tokenize(char* line)
{
    // Tokens are cut in place and point into the line: show "a b" 3 gives three of them, the
    // middle one with its quotes. A blank line gives none.
    std::vector<char*> tokens;
    char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (!*p) break;
        tokens.push_back(p);
        bool quoted = false;
        while (*p && (quoted || !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))) {
            // The quotes stay in the token because Execute tells text by them. Blanks inside them
            // do not split, and an unclosed quote runs to the end of the line.
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        // Moves on only when a blank ended the token; stepping over the terminator would read past
        // the line.
        if (*p) *p++ = 0;
    }
    return tokens;
}

std::vector<const char*> DebugConsole_FindCandidates(const char* word)
{
    std::vector<const char*> out;
    auto take = [&](const char* name) {
        // Matches anywhere in the name and respects case; CandidateBefore later puts names that
        // begin with the word first.
        if (name && std::strstr(name, word)) out.push_back(name);
    };
    for (int32_t k = 0; k < g_BuiltinFunctionCount; ++k) {
        const char* name = g_BuiltinFunctions[k].name;
        // Leaves out names with '@' as first or second character. The test for an empty name keeps
        // the second character from being read past its end.
        if (name && name[0] != '@' && (name[0] == 0 || name[1] != '@')) take(name);
    }
    for (int32_t k = 0; k < Variable_BuiltIn_Count(); ++k) take(Variable_BuiltIn_GetName(k));
    for (int32_t k = 0; k < Object_GetCount(); ++k) take(Object_GetName(k));
    for (uint32_t k = 0; k < Strings_GetCount(); ++k) {
        const char* s = Strings_Get(k);
        // The string table holds other text besides names, so strings with blanks, line breaks or
        // '@' are dropped before the slower search for duplicates.
        if (!s || std::strpbrk(s, " \r\n@") || !std::strstr(s, word)) continue;
        // Compared by content, because equal names from different tables can have different
        // addresses.
        if (std::none_of(out.begin(), out.end(), [&](const char* o) { return std::strcmp(o, s) == 0; })) out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(), [&](const char* a, const char* b) { return CandidateBefore(a, b, word); });
    return out;
}

namespace {
// The chain's console, or one of its own while the overlay has no windows (tests).
VXLogWindow& Console()
{
    static VXLogWindow* detached = new VXLogWindow();
    return s_console ? *s_console : *detached;
}
}  // namespace

void DebugConsole_Submit(const char* line) { Console().Submit(line); }

std::string DebugConsole_BrowseHistory(bool up)
{
    VXLogWindow& c = Console();
    c.Browse(up, nullptr);
    // With an empty history the position stays -1 and the result is empty.
    return c.m_historyPos >= 0 ? c.m_history[size_t(c.m_historyPos)] : std::string();
}

std::vector<const char*> DebugConsole_Complete(const char* line)
{
    VXLogWindow& c = Console();
    // The cursor counts as being at the end of the line, so its last word is completed.
    c.UpdateCompletion(line, int(std::strlen(line)));
    return c.m_popupOpen ? c.m_candidates : std::vector<const char*>();
}

std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeLogWindow()
{
    auto w = std::make_unique<VXLogWindow>();
    // The newest window made becomes the one the DebugConsole functions work on, in place of the
    // detached one.
    s_console = w.get();
    return w;
}
