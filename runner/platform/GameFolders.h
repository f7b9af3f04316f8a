// The game's folders on this system: the at-sign file mover that unpacks "a@b@c" into a/b/c inside
// the game's own folder, and the save-area prefix (XDG data folder).
//
// Main thread only (start-up); the save prefix is computed once and cached until reset.
#pragma once
#include <string>

// Moves every plain file of `folder` whose name holds '@' to the relative path the name spells, '@'
// standing for '/': "a@b@c" creates the folders a and a/b (an existing folder is fine) and becomes
// a/b/c. Only regular, writable, non-hidden files directly in `folder` are moved; symbolic links,
// folders and others keep their names. A name with an empty, "." or ".." part is left alone, a
// folder step that is not a real folder (or a link) stops the move, and an existing target is never
// overwritten. Returns the number of files moved.
int GameFolders_MoveAtSignFiles(const char* folder);

// Whether a name from outside (the data file, the options file, a script) may become one folder
// below a root: not empty, not "." or "..", and free of separators of either kind ('\\' is one
// too: the file-name resolution folds it like '/'). Every place that turns such a name into a
// folder asks this one check.
bool GameFolders_IsPlainName(const char* name);

// The save-area prefix for the game's save-folder name: "$XDG_DATA_HOME/<name>/" when XDG_DATA_HOME
// is set to an absolute path, else "$HOME/.local/share/<name>/"; empty when the name is not a
// plain name (GameFolders_IsPlainName), or no base folder is known. Computed on the first call
// with a non-empty result and cached; "SavePrePend = %s\n" goes to the debug console.
const std::string& GameFolders_GetSavePrefix(const char* saveFolderName);
// Forgets the cached prefix (a new run may load another game).
void GameFolders_ResetSavePrefix();
