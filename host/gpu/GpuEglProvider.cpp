#include "host/gpu/GpuEglProvider.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// EGL keeps one display per platform and native display for the whole process, and eglInitialize
// does not count: the first eglTerminate ends every context made on it, those of providers still
// in use included (a headless device made and shut down beside a context that lives on left that
// context unusable, and every later device over it failed to start). So the providers count their
// users of each display, and only the last one going terminates it. The count is never freed:
// providers kept in statics go at exit, in no order with this file's own statics.
struct DisplayUsers {
  std::mutex lock;
  std::map<EGLDisplay, int> count;
};
DisplayUsers& Users() {
  static DisplayUsers* users = new DisplayUsers;
  return *users;
}

void UseDisplay(EGLDisplay d) {
  std::lock_guard<std::mutex> lock(Users().lock);
  ++Users().count[d];
}

// A provider gives the display up (user) or one could not be made on it (not a user): the display
// is terminated unless a provider still uses it.
void LeaveDisplay(EGLDisplay d, bool user) {
  std::lock_guard<std::mutex> lock(Users().lock);
  auto& count = Users().count;
  auto it = count.find(d);
  if (it != count.end()) {
    if (!user || --it->second > 0) return;
    count.erase(it);
  }
  eglTerminate(d);
}

class CGpuEglProvider final : public IGpuContextProvider {
 public:
  CGpuEglProvider(EGLDisplay d, EGLContext c) : m_display(d), m_context(c) { UseDisplay(d); }
  ~CGpuEglProvider() override {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    LeaveDisplay(m_display, true);
  }
  const char* Name() const override { return "egl-surfaceless"; }
  bool MakeCurrent() override { return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE; }
  bool HasWindow() const override { return false; }
  void GetDrawableSize(int* w, int* h) override { *w = *h = 0; }
  bool SwapBuffers(int) override { return true; }

 private:
  EGLDisplay m_display;
  EGLContext m_context;
};

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = strlen(name);
  for (const char* p = strstr(list, name); p; p = strstr(p + 1, name))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

}  // namespace

// Tries the surfaceless platform through eglGetPlatformDisplay(EXT); needs EGL 1.4 with
// EGL_KHR_create_context and EGL_KHR_surfaceless_context (Mesa has both).
std::unique_ptr<IGpuContextProvider> GpuEgl_CreateSurfaceless(std::string* error) {
  auto fail = [error](const char* what) -> std::unique_ptr<IGpuContextProvider> {
    if (error) {
      char buf[160];
      snprintf(buf, sizeof buf, "%s (EGL error 0x%x)", what, eglGetError());
      *error = buf;
    }
    return nullptr;
  };
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) return fail("EGL_MESA_platform_surfaceless missing");
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return fail("eglGetPlatformDisplayEXT missing");
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
  const char* ext = eglQueryString(display, EGL_EXTENSIONS);
  if (!HasExtension(ext, "EGL_KHR_surfaceless_context")) {
    LeaveDisplay(display, false);
    return fail("EGL_KHR_surfaceless_context missing");
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    LeaveDisplay(display, false);
    return fail("desktop OpenGL not available through EGL");
  }
  EGLConfig config = nullptr;
  EGLint count = 0;
  const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  eglChooseConfig(display, cfgAttr, &config, 1, &count);
  const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttr);
  if (context == EGL_NO_CONTEXT) {
    LeaveDisplay(display, false);
    return fail("no OpenGL 3.3 core context");
  }
  auto provider = std::make_unique<CGpuEglProvider>(display, context);
  if (!provider->MakeCurrent()) return fail("eglMakeCurrent failed");
  return provider;
}
