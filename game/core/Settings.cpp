// The game's settings file and its environment overrides (see Settings.h).
#include "game/core/Settings.h"

#include <cstdlib>
#include <fstream>

namespace game {

const char* const kDefaultContentKey = "Qw7RtKpZm3VbXcHd8JfGaWe2NsYuTo";
const char* const kDefaultSaveIniKey = "Hg5KrWq2LmZ7VbTn4XcDj8SfPa3YeU";
const char* const kDefaultFeedbackToken = "Rk8TwZq3NvLm6XbHs2GdPy9JcFa4WtUe7";
const char* const kDefaultAnalyticsToken = "Bv4TqLw8PxRm2NzKd6YhGc9FsJt3WuQe";

namespace {

struct Values {
    bool loaded = false;
    std::string contentKey, saveIniKey, spreadsheetUrl, contentDocId, languageDocId, languageGid, caFile, chatInviteUrl, docsUrl;
    std::string storeUrl, analyticsUploadUrl, analyticsQueryUrl;
    std::string feedbackUploadUrl, feedbackListUrl, feedbackStatusUrl, feedbackToken, analyticsToken;
};
Values s_values;

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::string SettingsPath()
{
    if (const char* own = std::getenv("KZ_GAME_SETTINGS"); own && own[0]) return own;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/zkordi/settings.ini";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.config/zkordi/settings.ini";
    return {};
}

// A setting: the environment's value when set, else the file's, else the default. An empty value
// counts as unset (a key is never empty).
void Take(std::string& out, const std::string& fromFile, const char* env, const char* fallback)
{
    if (const char* e = std::getenv(env); e && e[0]) out = e;
    else if (!fromFile.empty()) out = fromFile;
    else out = fallback;
}

}  // namespace

void Settings_Load()
{
    std::string contentKey, saveIniKey, spreadsheetUrl, contentDocId, languageDocId, languageGid, caFile, chatInviteUrl, docsUrl;
    std::string storeUrl, analyticsUploadUrl, analyticsQueryUrl;
    std::string feedbackUploadUrl, feedbackListUrl, feedbackStatusUrl, feedbackToken, analyticsToken;
    if (const std::string path = SettingsPath(); !path.empty()) {
        std::ifstream in(path);
        std::string line;
        for (bool first = true; std::getline(in, line); first = false) {
            // A file saved by an editor that marks UTF-8 starts with a byte order mark: without
            // this its first key would match no name, and its value would quietly be left out.
            if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
            const std::string t = Trim(line);
            if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
            const size_t eq = t.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
            if (name == "content_key") contentKey = value;
            else if (name == "save_ini_key") saveIniKey = value;
            else if (name == "spreadsheet_url") spreadsheetUrl = value;
            else if (name == "content_doc_id") contentDocId = value;
            else if (name == "language_doc_id") languageDocId = value;
            else if (name == "language_gid") languageGid = value;
            else if (name == "ca_file") caFile = value;
            else if (name == "chat_invite_url") chatInviteUrl = value;
            else if (name == "docs_url") docsUrl = value;
            else if (name == "store_url") storeUrl = value;
            else if (name == "analytics_upload_url") analyticsUploadUrl = value;
            else if (name == "analytics_query_url") analyticsQueryUrl = value;
            else if (name == "feedback_upload_url") feedbackUploadUrl = value;
            else if (name == "feedback_list_url") feedbackListUrl = value;
            else if (name == "feedback_status_url") feedbackStatusUrl = value;
            else if (name == "feedback_token") feedbackToken = value;
            else if (name == "analytics_token") analyticsToken = value;
        }
    }
    Take(s_values.contentKey, contentKey, "KZ_CONTENT_KEY", kDefaultContentKey);
    Take(s_values.saveIniKey, saveIniKey, "KZ_SAVE_INI_KEY", kDefaultSaveIniKey);
    Take(s_values.spreadsheetUrl, spreadsheetUrl, "KZ_SPREADSHEET_URL", "");
    Take(s_values.contentDocId, contentDocId, "KZ_CONTENT_DOC_ID", "");
    Take(s_values.languageDocId, languageDocId, "KZ_LANGUAGE_DOC_ID", "");
    Take(s_values.languageGid, languageGid, "KZ_LANGUAGE_GID", "");
    Take(s_values.caFile, caFile, "KZ_CA_FILE", "");
    Take(s_values.chatInviteUrl, chatInviteUrl, "KZ_CHAT_INVITE_URL", "");
    Take(s_values.docsUrl, docsUrl, "KZ_DOCS_URL", "");
    Take(s_values.storeUrl, storeUrl, "KZ_STORE_URL", "");
    Take(s_values.analyticsUploadUrl, analyticsUploadUrl, "KZ_ANALYTICS_UPLOAD_URL", "");
    Take(s_values.analyticsQueryUrl, analyticsQueryUrl, "KZ_ANALYTICS_QUERY_URL", "");
    Take(s_values.feedbackUploadUrl, feedbackUploadUrl, "KZ_FEEDBACK_UPLOAD_URL", "");
    Take(s_values.feedbackListUrl, feedbackListUrl, "KZ_FEEDBACK_LIST_URL", "");
    Take(s_values.feedbackStatusUrl, feedbackStatusUrl, "KZ_FEEDBACK_STATUS_URL", "");
    Take(s_values.feedbackToken, feedbackToken, "KZ_FEEDBACK_TOKEN", kDefaultFeedbackToken);
    Take(s_values.analyticsToken, analyticsToken, "KZ_ANALYTICS_TOKEN", kDefaultAnalyticsToken);
    s_values.loaded = true;
}

const std::string& Settings_ContentKey()
{
    if (!s_values.loaded) Settings_Load();
    return s_values.contentKey;
}

const std::string& Settings_SaveIniKey()
{
    if (!s_values.loaded) Settings_Load();
    return s_values.saveIniKey;
}

}  // namespace game

namespace game {

#define KZ_SETTINGS_GETTER(fn, field)          \
    const std::string& fn()                     \
    {                                           \
        if (!s_values.loaded) Settings_Load();  \
        return s_values.field;                  \
    }
KZ_SETTINGS_GETTER(Settings_SpreadsheetUrl, spreadsheetUrl)
KZ_SETTINGS_GETTER(Settings_ContentDocId, contentDocId)
KZ_SETTINGS_GETTER(Settings_LanguageDocId, languageDocId)
KZ_SETTINGS_GETTER(Settings_LanguageGid, languageGid)
KZ_SETTINGS_GETTER(Settings_CaFile, caFile)
KZ_SETTINGS_GETTER(Settings_ChatInviteUrl, chatInviteUrl)
KZ_SETTINGS_GETTER(Settings_DocsUrl, docsUrl)
KZ_SETTINGS_GETTER(Settings_StoreUrl, storeUrl)
KZ_SETTINGS_GETTER(Settings_AnalyticsUploadUrl, analyticsUploadUrl)
KZ_SETTINGS_GETTER(Settings_AnalyticsQueryUrl, analyticsQueryUrl)
KZ_SETTINGS_GETTER(Settings_FeedbackUploadUrl, feedbackUploadUrl)
KZ_SETTINGS_GETTER(Settings_FeedbackListUrl, feedbackListUrl)
KZ_SETTINGS_GETTER(Settings_FeedbackStatusUrl, feedbackStatusUrl)
KZ_SETTINGS_GETTER(Settings_FeedbackToken, feedbackToken)
KZ_SETTINGS_GETTER(Settings_AnalyticsToken, analyticsToken)
#undef KZ_SETTINGS_GETTER

}  // namespace game
