// The content tables of the stand-in: the readable tables of game/standin/content (one JSON array
// of rows per table), checked against each table's row layout, and what the data file and the
// language file need of them: the sprites their sprite columns name and the text ids they hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// A sprite the tables name, in the variants the game's lookups resolve the name to.
struct ContentSprite {
    std::string name;   // the variant's full name
    std::string group;  // the texture group's picture set ("cartas"), or "" for the data file's pages
    int32_t width = 0, height = 0;  // the 2k size (a 1k variant is half)
};

struct Content {
    std::vector<std::string> tables;           // names, in load order
    std::vector<std::string> tableTexts;       // each table's file text, as read
    std::vector<ContentSprite> sprites;        // first-named first, each once
    std::vector<std::string> textIds;          // first-seen first, each once
};

// Reads and checks every table in `folder` ("<TABLE>.json"). False with a message naming the table,
// row and column when a file is missing or malformed, a row has the wrong number of columns, an id
// breaks the id scheme (two upper-case letters and three digits equal to the row), or a sprite or
// text column holds something other than a text.
bool Content_Load(const std::string& folder, Content& out, std::string& error);
// One table's file text, checked and added to `out` as Content_Load does; `table` is one of the ten
// names (false for another). The text is outside input: any text gives the table or a message.
bool Content_AddTable(const std::string& table, const std::string& text, Content& out, std::string& error);
// The ten tables' names, in load order.
const std::vector<std::string>& Content_TableNames();

// The language file: a JSON array whose header names the five language codes and whose rows give
// each text id a text in each language ("[PT] CARTA_CA000_TITULO").
std::string Content_StringsArray(const Content& content);

// A text as a JSON string.
std::string JsonText(const std::string& s);

}  // namespace standin
