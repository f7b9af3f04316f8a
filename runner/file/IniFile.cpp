/*
 * Turns ini text into a map of sections, each with a map of keys, and back into text. Load or
 * OpenFromString fills `m_text`, then ParseText walks it with the shared cursor `m_pos` and drops
 * it, leaving only the maps. The maps sort by name, so sections carry an id and keys an order
 * number, and Serialise sorts by these to restore creation order. Edits touch only the maps and
 * the dirty flag; the disk is written from Serialise alone.
 */
#include "runner/file/IniFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"

namespace {

inline bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
inline bool IsSpaceOrCommentChar(char c) { return IsSpace(c) || c == '#' || c == ';'; }

}  // namespace

IniFile::IniFile() = default;

IniFile::IniFile(const char* path, bool preload, bool bundleOnly)
{
    if (path) {
        m_path = path;
        m_hasPath = true;
    }
    // A failed load skips the parse and leaves the object empty; the constructor reports nothing.
    // Without `preload` the text is not read until Parse is called.
    if (preload && Load(bundleOnly)) ParseText();
}

IniFile::~IniFile() = default;

bool IniFile::Load(bool bundleOnly)
{
    if (!m_hasPath) return false;
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    // A copy in the save area hides the bundled one. If it exists but cannot be loaded, the bundle
    // is still tried.
    if (!bundleOnly && File_ExistsInSaveArea(m_path.c_str())) bytes = File_LoadFromSaveArea(m_path.c_str(), &size);
    if (!bytes) bytes = File_LoadFromBundle(m_path.c_str(), &size);
    if (!bytes) return false;
    m_text.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    // The text now has its own copy of the bytes, so the loader's block can go back to the memory
    // manager.
    MemoryManager_Free(bytes);
    m_loaded = true;
    return true;
}

void IniFile::OpenFromString(const char* text)
{
    m_text = text ? text : "";
    m_loaded = true;
    ParseText();
}

bool IniFile::Parse()
{
    // ParseText clears `m_loaded`, so a later call goes back to the file.
    if (!m_loaded && !Load(false)) return false;
    ParseText();
    return true;
}

bool IniFile::IsSpaceOrComment() const { return m_pos < m_text.size() && IsSpaceOrCommentChar(m_text[m_pos]); }

// Besides moving the cursor, this counts in `m_line` each comment and each LF it passes.
// ParseKeyValue compares that count to tell whether a value follows on the key's line.
void IniFile::SkipSpaceAndComments()
{
    const char* t = m_text.data();
    const size_t n = m_text.size();
    while (m_pos < n) {
        const char c = t[m_pos];
        if (c == '#' || c == ';') {
            while (m_pos < n && t[m_pos] != '\r' && t[m_pos] != '\n') ++m_pos;
            if (m_pos < n) {
                // The comment's line end: CR LF, a lone LF or a lone CR.
                if (t[m_pos] == '\r' && m_pos + 1 < n && t[m_pos + 1] == '\n') m_pos += 2;
                else ++m_pos;
            }
            // Counted even when the text ends inside the comment, so a key followed only by a
            // comment is still seen as having no value.
            ++m_line;
        } else if (IsSpace(c)) {
            if (c == '\n') ++m_line;
            ++m_pos;
        } else {
            break;
        }
    }
}

// At a '[': the name up to the next ']'. A repeated name gives no section (its keys are dropped).
bool IniFile::ParseSectionHeader(IniSection** current)
{
    // The search is not limited to the line, so a name may be empty or hold line ends.
    const size_t close = m_text.find(']', m_pos + 1);
    if (close == std::string::npos) return false;
    std::string name = m_text.substr(m_pos + 1, close - m_pos - 1);
    m_pos = close + 1;
    auto it = m_sections.find(name);
    if (it != m_sections.end()) {
        *current = nullptr;
        return true;
    }
    // The map copies the name as its key here, so the local string can be moved from on the next
    // line.
    IniSection& s = m_sections[name];
    s.name = std::move(name);
    s.id = m_nextId++;
    *current = &s;
    return true;
}

bool IniFile::ParseKeyValue(IniSection* current)
{
    const char* t = m_text.data();
    const size_t n = m_text.size();
    const size_t start = m_pos;
    // The search is bounded by the bytes left. Finding no '=' returns false, which ends the loop
    // in ParseText and keeps what was read so far.
    const void* eqp = std::memchr(t + start, '=', n - start);
    if (!eqp) return false;
    const size_t eq = size_t(static_cast<const char*>(eqp) - t);
    size_t keyEnd = eq;
    while (keyEnd > start && IsSpaceOrCommentChar(t[keyEnd - 1])) --keyEnd;
    // The cursor moves past the '=' before any return below, so a dropped key still makes
    // progress.
    m_pos = eq + 1;
    const int32_t lineBefore = m_line;
    SkipSpaceAndComments();
    if (m_line != lineBefore) return true;  // no value on the key's own line: the key is dropped
    size_t valueStart, valueEnd;
    if (m_pos < n && (t[m_pos] == '"' || t[m_pos] == '\'')) {
        const char quote = t[m_pos];
        // Comment characters count as text inside quotes: name="a;b" x gives a;b, and the x is
        // skipped with the rest of the line.
        valueStart = ++m_pos;
        while (m_pos < n && t[m_pos] != quote && t[m_pos] != '\r' && t[m_pos] != '\n') ++m_pos;
        valueEnd = m_pos;
        while (m_pos < n && t[m_pos] != '\r' && t[m_pos] != '\n') ++m_pos;  // the rest of the line
    } else {
        // For x = 12 ; note the value stops at the ';' and loses its trailing space, giving 12.
        valueStart = m_pos;
        while (m_pos < n && t[m_pos] != '\r' && t[m_pos] != '\n' && t[m_pos] != '#' && t[m_pos] != ';') ++m_pos;
        valueEnd = m_pos;
        while (valueEnd > valueStart && (t[valueEnd - 1] == ' ' || t[valueEnd - 1] == '\t')) --valueEnd;
    }
    // Tested only after the value has been passed, so the keys of a repeated section are stepped
    // over and the cursor stands ready for the next item.
    if (!current) return true;
    // Keys a, b, a, c take 0, 1, 2 and 3, and the second a is then dropped. The gap is harmless,
    // since only the relative order matters.
    const int32_t order = current->keyCounter++;  // a repeated key still takes its number
    std::string key(t + start, keyEnd - start);
    auto it = current->keys.find(key);
    if (it != current->keys.end()) return true;
    IniKey& k = current->keys[key];
    k.name = std::move(key);
    k.value.assign(t + valueStart, valueEnd - valueStart);
    k.order = order;
    return true;
}

void IniFile::ParseText()
{
    m_pos = 0;
    m_line = 0;
    const std::string& t = m_text;
    // The casts matter where char is signed: a byte such as 0xEF would be negative and never
    // match.
    if (t.size() >= 3 && uint8_t(t[0]) == 0xEF && uint8_t(t[1]) == 0xBB && uint8_t(t[2]) == 0xBF) m_pos = 3;
    // Leading comments are skipped first, so that a '[' inside one is not taken for the first
    // header.
    SkipSpaceAndComments();
    const size_t first = t.find('[', m_pos);
    if (first != std::string::npos) {
        m_pos = first;
        IniSection* current = nullptr;
        bool going = ParseSectionHeader(&current);
        while (going) {
            // Each round starts on a byte that is neither space nor a comment: '[' opens a section
            // and anything else starts a key.
            SkipSpaceAndComments();
            if (m_pos >= t.size()) break;
            if (t[m_pos] == '[') going = ParseSectionHeader(&current);
            else going = ParseKeyValue(current);
        }
    }
    // The text is not kept once parsed.
    std::string().swap(m_text);
    // Marks that no text is waiting, now that the string has been emptied.
    m_loaded = false;
}

// The pointer leads into a map node, so it stays valid while other sections come and go, until
// this one is deleted.
IniSection* IniFile::FindSection(const char* section)
{
    if (!section) return nullptr;
    auto it = m_sections.find(section);
    return it == m_sections.end() ? nullptr : &it->second;
}

IniKey* IniFile::FindKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    auto it = s->keys.find(key);
    return it == s->keys.end() ? nullptr : &it->second;
}

bool IniFile::WriteKey(const char* section, const char* key, const char* value)
{
    // Set ahead of the checks, so a flush command writes a named file even when nothing else has
    // changed.
    m_dirty = true;
    if (!section || !key) return false;
    if (std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (std::strcmp(key, "INI_FILE_FLUSH") == 0 && value && std::strcmp(value, "NOW") == 0) Serialise();
        return true;
    }
    IniSection* s = FindSection(section);
    if (!s) {
        IniSection& made = m_sections[section];
        made.name = section;
        // Shares its counter with the parser, so a section made here sorts after those already
        // read.
        made.id = m_nextId++;
        s = &made;
    }
    auto it = s->keys.find(key);
    if (it == s->keys.end()) {
        IniKey& k = s->keys[key];
        k.name = key;
        k.order = s->keyCounter++;
        k.value = value ? value : "";
    } else {
        // Only the value changes; the key keeps its order number and so its place in the file. A
        // null value is stored as empty text.
        it->second.value = value ? value : "";
    }
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    // Erasing a missing key counts 0 and leaves the dirty flag alone. `keyCounter` is not lowered,
    // so a key added later still goes last.
    if (!s || !key || s->keys.erase(key) == 0) return false;
    m_dirty = true;
    return true;
}

bool IniFile::DeleteSection(const char* section)
{
    if (!section || m_sections.erase(section) == 0) return false;
    m_dirty = true;
    return true;
}

std::string IniFile::Serialise()
{
    std::vector<const IniSection*> sections;
    sections.reserve(m_sections.size());
    size_t length = 0;
    for (const auto& [name, s] : m_sections) {
        sections.push_back(&s);
        // The 4 covers the brackets, CR and LF. The 5 for a key covers the '=', two quotes, CR and
        // LF.
        length += name.size() + 4;
        for (const auto& [k, key] : s.keys) length += k.size() + key.value.size() + 5;
    }
    // Ids are unique within the file, so the sort has no ties and the order is fixed.
    std::sort(sections.begin(), sections.end(), [](const IniSection* a, const IniSection* b) { return a->id < b->id; });
    std::string out;
    out.reserve(length);
    std::vector<const IniKey*> keys;
    for (const IniSection* s : sections) {
        out += '[';
        out += s->name;
        out += "]\r\n";
        keys.clear();
        for (const auto& [k, key] : s->keys) keys.push_back(&key);
        std::sort(keys.begin(), keys.end(), [](const IniKey* a, const IniKey* b) { return a->order < b->order; });
        for (const IniKey* k : keys) {
            out += k->name;
            out += "=\"";
            out += k->value;
            out += "\"\r\n";
        }
    }
    // Text without a path is still returned but stays dirty, as there is nowhere to write it.
    if (m_dirty && m_hasPath) {
        File_SaveToSaveArea(m_path.c_str(), out.data(), int32_t(out.size()));
        m_dirty = false;
    }
    return out;
}
