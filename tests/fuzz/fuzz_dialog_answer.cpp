// Fuzz target for the reader of a dialog program's answer (what zenity or kdialog printed and its
// exit code): no output may crash or be read outside its bytes. A typed text or password is a prefix
// of what the program printed on its first line ends, and never longer than 4,096 UTF-16 units; a
// login's user name holds no '|'; a message is always acknowledged; anything else is OK only for
// exit code 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/dialog/DialogChooser.h"

namespace fuzz_dialog_answer {

namespace {

// UTF-16 units of a text as the answer reader counts them: a byte that is not a continuation byte
// starts a character, and a character from a four-byte lead on takes two units.
size_t Units(const std::string& s)
{
    size_t units = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    return units;
}

bool IsPrefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

}  // namespace

// Input: byte 0 picks the program (bit 0) and the kind (bits 1 and 2), byte 1 is the exit code, the
// rest is what the program printed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::string program = (data[0] & 1) ? "kdialog" : "zenity";
    const DialogKind kind = DialogKind((data[0] >> 1) & 3);
    const int exitCode = data[1];
    const std::string output(reinterpret_cast<const char*>(data) + 2, size - 2);
    const DialogAnswer a = Dialog_ParseAnswer(program, kind, exitCode, output);
    if (Units(a.text) > 4096 || Units(a.password) > 4096) std::abort();
    switch (kind) {
    case DialogKind::kMessage:
        if (!a.ok || !a.text.empty()) std::abort();
        break;
    case DialogKind::kQuestion:
        if (a.ok != (exitCode == 0) || !a.text.empty()) std::abort();
        break;
    case DialogKind::kInput:
        if (a.ok != (exitCode == 0) || !IsPrefix(a.text, output) || (!a.ok && !a.text.empty())) std::abort();
        break;
    case DialogKind::kLogin:
        if (a.ok && (exitCode != 0 || program != "zenity")) std::abort();
        if (a.text.find('|') != std::string::npos || !IsPrefix(a.text, output)) std::abort();
        if (!a.ok && (!a.text.empty() || !a.password.empty())) std::abort();
        if (a.ok && !a.password.empty() && output.find(a.password, a.text.size() + 1) == std::string::npos) std::abort();
        break;
    }
    return 0;
}

}  // namespace fuzz_dialog_answer
