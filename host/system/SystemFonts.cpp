/*
 * Finds an installed font's path by comparing a plain file name with the last part of each path
 * fontconfig lists. The list is built on the first lookup, kept for later ones and destroyed at
 * exit; one mutex guards both lookup and release.
 */
#include "host/system/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_lock;
FcFontSet* g_files = nullptr;  // every installed font's file, listed once

// Lets through names that can only match a last path component; null and empty are refused too.
bool PlainName(const char* name) {
  if (!name || !*name) return false;
  const size_t n = std::strlen(name);
  if (n > 255) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// fontconfig keeps its configuration until FcFini: the list and the configuration go at exit.
void Release() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_files) FcFontSetDestroy(g_files);
  g_files = nullptr;
  FcFini();
}

// Call with g_lock held. A failed listing leaves g_files null, so the next lookup tries again.
FcFontSet* Files() {
  if (g_files) return g_files;
  if (!FcInit()) return nullptr;
  // The static makes the exit hook register once, however often listing is retried.
  static const bool registered = (std::atexit(Release), true);
  (void)registered;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  if (pattern && objects) g_files = FcFontList(nullptr, pattern, objects);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return g_files;
}

}  // namespace

std::string SystemFonts_FindFile(const char* fileName) {
  if (!PlainName(fileName)) return {};
  std::lock_guard<std::mutex> hold(g_lock);
  FcFontSet* set = Files();
  if (!set) return {};
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    const char* path = reinterpret_cast<const char*>(file);
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    if (strcasecmp(base, fileName) == 0) return path;
  }
  return {};
}
