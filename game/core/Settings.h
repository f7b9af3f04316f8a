// The game's own settings: a plain "name = value" file read once at start-up (lines starting with
// '#' or ';' and "[section]" lines are skipped), with an environment override for each setting so
// that tests can set one without a file. The file is "$XDG_CONFIG_HOME/zkordi/settings.ini" (or
// "$HOME/.config/zkordi/settings.ini"); KZ_GAME_SETTINGS names another file.
//
// The keys of the enciphered files live here rather than in the code's constants so that a build can
// change them; their values are secrets and are never printed or logged.
#pragma once
#include <string>

namespace game {

// The defaults the shipped files are written under.
extern const char* const kDefaultContentKey;
extern const char* const kDefaultSaveIniKey;
// The access tokens the studio's services accept from the shipped game.
extern const char* const kDefaultFeedbackToken;
extern const char* const kDefaultAnalyticsToken;

// Reads the settings file and the environment (KZ_CONTENT_KEY, KZ_SAVE_INI_KEY) again; the first
// call of a getter does it too.
void Settings_Load();
// `content_key`: the key of the content tables (conteudos/<TABLE>.zkordi).
const std::string& Settings_ContentKey();
// `save_ini_key`: the key of the enciphered save.
const std::string& Settings_SaveIniKey();
// The developer import tools' settings (section [import]), all empty unless set: the spreadsheet
// service's https address (`spreadsheet_url`, "/spreadsheets/d/<document>/export?format=csv&gid=<sheet>"
// follows it), the content spreadsheet's document id (`content_doc_id`), and the language sheet's
// document id and sheet id (`language_doc_id`, `language_gid`).
const std::string& Settings_SpreadsheetUrl();
const std::string& Settings_ContentDocId();
const std::string& Settings_LanguageDocId();
const std::string& Settings_LanguageGid();
// `ca_file` (section [online]): a file of trusted certificates (PEM) for the game's HTTPS requests
// beside the system's own store; empty when unset.
const std::string& Settings_CaFile();
// `chat_invite_url` and `docs_url` (section [online]): the players' chat community's invite link and
// the studio's documentation page that the feedback screen's link buttons open; empty (the
// default) opens nothing.
const std::string& Settings_ChatInviteUrl();
const std::string& Settings_DocsUrl();
// `store_url` (section [online]): the game's store page that the wish-list banner opens; empty (the
// default) opens nothing.
const std::string& Settings_StoreUrl();
// `analytics_upload_url` and `analytics_query_url` (section [online]): the match analytics' upload
// and stored-match query endpoints, empty (the default) for none.
const std::string& Settings_AnalyticsUploadUrl();
const std::string& Settings_AnalyticsQueryUrl();
// The feedback service (section [online]): the whole https addresses, empty unless set, that take
// a feedback package (`feedback_upload_url`), list the stored feedback for review
// (`feedback_list_url`) and change a feedback's review status (`feedback_status_url`). With no
// upload address the feedback form still opens and packs its report, but no request leaves (the
// upload fails as an unanswered request does); with no list address the review viewer asks for
// nothing. `feedback_token` and `analytics_token` are the access tokens the feedback and the
// analytics requests carry, the built-in ones (kDefaultFeedbackToken, kDefaultAnalyticsToken)
// unless set: secrets, never printed or logged.
const std::string& Settings_FeedbackUploadUrl();
const std::string& Settings_FeedbackListUrl();
const std::string& Settings_FeedbackStatusUrl();
const std::string& Settings_FeedbackToken();
const std::string& Settings_AnalyticsToken();

}  // namespace game
