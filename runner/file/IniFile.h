// IniFile: the reader and writer of ini text. Named sections hold key and value pairs, all values
// text. The whole text is parsed once when the file is opened; changes are held in memory and the
// whole file is written again (into the save area) when it is serialised after a change.
//
// Reading (bytes; UTF-8 passes through):
//   - a UTF-8 byte-order mark at the start is skipped;
//   - space is TAB, LF, CR and SPACE; a comment starts at '#' or ';' where space is skipped and
//     runs to its line end (CR LF, LF or CR), which it consumes;
//   - everything before the first '[' is ignored; a header's name is every byte up to the next
//     ']' (a '[' without one ends parsing); reading goes on right after the ']';
//   - a key runs up to the next '=' (across line ends if need be; none ends parsing), with a
//     trailing run of space and comment characters trimmed; a key without a value on its own line
//     (only a line end or a comment after the '=') is dropped;
//   - a value in '"' or '\'' runs to the same quote, a CR, an LF or the end, exactly; the rest of
//     its line is ignored. An unquoted value runs to CR, LF, '#', ';' or the end, trailing SPACE
//     and TAB removed;
//   - a repeated section or key is discarded: the first wins.
// Names compare byte for byte (case-sensitive). Sections keep their creation order and keys theirs
// within a section, also after values change and after deletions.
//
// Writing: every section in creation order as "[name]" CR LF, each key as name="value" CR LF; no
// blank lines, comments or escaping.
//
// Not thread-safe: one owner at a time.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct IniKey {
    std::string name;
    std::string value;
    int32_t order = 0;
};

struct IniSection {
    std::string name;
    int32_t keyCounter = 0;
    int32_t id = 0;
    std::map<std::string, IniKey> keys;
};

class IniFile {
public:
    // No path, no text, no sections.
    IniFile();
    // Copies the path. With `preload` the text is loaded and parsed now: from the bundle only when
    // `bundleOnly`, else from the save area when the file is there and from the bundle otherwise.
    IniFile(const char* path, bool preload, bool bundleOnly);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Parses a copy of the text (a file opened this way has no path and is never written).
    void OpenFromString(const char* text);
    // Parses the loaded text, loading it first when none is loaded (save area, then bundle);
    // false, with the file left empty, when it exists nowhere.
    bool Parse();

    IniSection* FindSection(const char* section);
    IniKey* FindKey(const char* section, const char* key);
    // Sets a value (creating the section and key at the end); always marks the file changed.
    // Section "SYSTEM_COMMAND" is a command channel: key "INI_FILE_FLUSH" with value "NOW" writes
    // the file at once; nothing is stored under it. False for a null section or key.
    bool WriteKey(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The whole text; when changed and named, also written into the save area (changed is then
    // cleared, whether or not the write succeeded).
    std::string Serialise();

    const char* Path() const { return m_hasPath ? m_path.c_str() : nullptr; }
    bool Dirty() const { return m_dirty; }
    size_t SectionCount() const { return m_sections.size(); }
    const std::map<std::string, IniSection>& Sections() const { return m_sections; }

private:
    bool Load(bool bundleOnly);
    void ParseText();
    bool IsSpaceOrComment() const;
    void SkipSpaceAndComments();
    bool ParseSectionHeader(IniSection** current);
    bool ParseKeyValue(IniSection* current);

    std::string m_path;
    bool m_hasPath = false;
    std::string m_text;
    bool m_loaded = false;
    size_t m_pos = 0;
    int32_t m_line = 0;
    bool m_dirty = false;
    int32_t m_nextId = 0;
    std::map<std::string, IniSection> m_sections;
};
