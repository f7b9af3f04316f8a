// Runs one demo game the way a user would and checks what it showed:
//
//   example_check --runner <runner> --game <data.win> --frames <N> --expected <expected.png>
//                 --out <folder> [--tolerance <t>] [--env NAME=VALUE]... [--output <lines.txt>]
//                 [--fresh-home] [--fresh <folder>]... [--audio <envelope.txt>]
//                 [--snapshot <frame> <expected.png>]...
//                 [-- <more runner switches>]
//
// The runner runs in <folder> as `runner -game <data.win> -headless -frames N -lastframe out.png
// ...`; it must end with exit code 0 and write out.png, whose every channel must lie within the
// tolerance (2 by default) of expected.png. On a mismatch diff.png in <folder> shows the differing
// texels (white where a channel is off by more than the tolerance, the frame darkened elsewhere)
// and the first few differences are printed. With --output, every non-empty line of that file must
// appear among the lines the runner printed (stdout.txt in <folder>); no --forbid text may appear in
// what it printed, nor in debug.txt in <folder> (written when the switches ask for it with
// "-debugoutput debug.txt"). With --fresh-home the run gets a home, save area and settings folder
// of its own (<folder>/home, emptied first), so that no earlier run's files change what it shows
// (the GL driver's shader cache alone stays in the user's cache folder).
//
// Each --fresh folder is emptied (made anew) before the run: a demo that keeps files between runs
// (its save area) then starts from nothing every time and shows the same frame.
//
// Each --snapshot also writes that frame (`-snapshot <frame> snapshot_<frame>.png`, the first frame
// is 1) and compares it with its own reference as the last frame is (diff_<frame>.png on a mismatch).
//
// With --audio the run also records its mix (`-audiowav out.wav`: the frame-locked WAV device,
// 48000 Hz stereo float) and the loudness of each channel over each half second (its RMS) must lie
// within 3% + 1e-4 of the envelope file's (one line "left right" per half second, # comments).
//
// KZ_UPDATE_EXPECTED=1 in the environment copies out.png over expected.png (the snapshots over
// theirs, and writes the envelope) instead of comparing (after a deliberate change to a demo: look
// at the new pictures, listen to out.wav, before committing them).
//
// Exit codes: 0 the demo showed what it must, 1 it did not, 2 a wrong command line, 77 skipped (no
// OpenGL device on this machine, as the GL tests skip).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string runner, game, expected, out, output, audio;
  std::string frames = "5";
  int tolerance = 2;
  bool freshHome = false;
  std::vector<std::string> env, extra, forbid, before, fresh;
  std::vector<std::pair<std::string, std::string>> snapshots;  // frame, reference picture
};

int Usage(const char* why) {
  std::cerr << "example_check: " << why << "\n";
  return 2;
}

bool ReadFile(const fs::path& p, std::vector<uint8_t>* out) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool ReadPng(const fs::path& p, uint32_t* w, uint32_t* h, std::vector<uint8_t>* rgba) {
  std::vector<uint8_t> file;
  std::string why;
  if (!ReadFile(p, &file)) return false;
  if (!GpuPng_ReadRGBA(file.data(), file.size(), w, h, rgba, &why)) {
    std::cerr << p << ": " << why << "\n";
    return false;
  }
  return true;
}

// The RMS of each channel over each half second of a 32-bit float stereo WAV file, interleaved
// (left, right, left, ...); empty, with the reason, when the file is not one.
std::vector<double> WavEnvelope(const fs::path& p, std::string* why) {
  std::vector<uint8_t> f;
  std::vector<double> env;
  if (!ReadFile(p, &f) || f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
    *why = "not a WAV file";
    return env;
  }
  auto u16 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  bool floatStereo = false;
  const uint8_t* data = nullptr;
  size_t bytes = 0;
  for (size_t at = 12; at + 8 <= f.size();) {
    const size_t size = u32(at + 4), body = at + 8;
    if (size > f.size() - body) break;
    if (std::memcmp(&f[at], "fmt ", 4) == 0 && size >= 16)
      floatStereo = u16(body) == 3 && u16(body + 2) == 2 && u32(body + 4) == 48000 && u16(body + 14) == 32;
    if (std::memcmp(&f[at], "data", 4) == 0) data = &f[body], bytes = size;
    at = body + size + (size & 1);
  }
  if (!floatStereo || !data) {
    *why = "not 48000 Hz stereo float";
    return env;
  }
  const size_t frames = bytes / 8, window = 24000;
  for (size_t start = 0; start + window <= frames; start += window)
    for (size_t c = 0; c < 2; ++c) {
      double sum = 0;
      for (size_t k = 0; k < window; ++k) {
        float v;
        std::memcpy(&v, data + ((start + k) * 2 + c) * 4, 4);
        sum += double(v) * v;
      }
      env.push_back(std::sqrt(sum / double(window)));
    }
  return env;
}

// The recorded mix against the reference envelope (or, with KZ_UPDATE_EXPECTED=1, written as it).
bool CheckAudio(const Options& o, const fs::path& folder, bool update) {
  std::string why;
  const std::vector<double> env = WavEnvelope(folder / "out.wav", &why);
  if (env.empty()) {
    std::cerr << (folder / "out.wav").string() << ": " << (why.empty() ? "shorter than half a second" : why) << "\n";
    return false;
  }
  if (update) {
    std::ofstream f(o.audio);
    f << "# RMS of the left and right channel over each half second of the run\n";
    for (size_t i = 0; i < env.size(); i += 2) f << env[i] << " " << env[i + 1] << "\n";
    std::cout << (f ? "updated " : "could not update ") << o.audio << "\n";
    return bool(f);
  }
  std::ifstream f(o.audio);
  std::vector<double> want;
  for (std::string l; std::getline(f, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    double a = 0, b = 0;
    in >> a >> b;
    want.push_back(a);
    want.push_back(b);
  }
  if (want.size() != env.size()) {
    std::cerr << "the mix has " << env.size() / 2 << " half seconds, the envelope " << o.audio << " " << want.size() / 2 << "\n";
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < env.size(); ++i)
    if (std::fabs(env[i] - want[i]) > 0.03 * want[i] + 1e-4) {
      std::cerr << "half second " << i / 2 << ", channel " << i % 2 << ": loudness " << env[i] << ", expected " << want[i] << "\n";
      ok = false;
    }
  std::cout << (ok ? "mix follows " : "mix departs from ") << o.audio << "\n";
  return ok;
}

// Runs the runner with its output in stdout.txt; the exit code, or -1 when it could not start or
// did not exit normally.
int Run(const Options& o, const fs::path& folder) {
  // Switches that only count before the game's path (-debug) come first.
  std::vector<std::string> args = {o.runner};
  args.insert(args.end(), o.before.begin(), o.before.end());
  for (const char* a : {"-game", o.game.c_str(), "-headless", "-frames", o.frames.c_str(), "-lastframe"})
    args.emplace_back(a);
  args.push_back((folder / "out.png").string());
  for (const auto& [frame, expected] : o.snapshots)
    for (const std::string& a : {std::string("-snapshot"), frame, (folder / ("snapshot_" + frame + ".png")).string()})
      args.push_back(a);
  args.insert(args.end(), o.extra.begin(), o.extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  // A variable the options set replaces the inherited one (the first of a name is the one read).
  auto overridden = [&o](const std::string& v) {
    for (const std::string& e : o.env)
      if (v.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (overridden(v)) continue;
    // Under the address sanitizer the GL driver's own allocations still held at exit are not the
    // demo's leaks: leak checking is left to the unit tests.
    if (v.rfind("ASAN_OPTIONS=", 0) == 0) v += ":detect_leaks=0";
    envText.push_back(v);
  }
  if (!std::getenv("ASAN_OPTIONS")) envText.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  envText.insert(envText.end(), o.env.begin(), o.env.end());
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = (folder / "stdout.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, o.runner.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::cerr << "cannot start " << o.runner << ": " << std::strerror(rc) << "\n";
    return -1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Every non-empty line of the expected-output file must be a line the runner printed, and no
// forbidden text may show in its output or its debug output.
bool CheckOutput(const Options& o, const fs::path& folder) {
  bool clean = true;
  for (const char* name : {"stdout.txt", "debug.txt"}) {
    std::ifstream log(folder / name);
    for (std::string l; std::getline(log, l);)
      for (const std::string& f : o.forbid)
        if (l.find(f) != std::string::npos) {
          std::cerr << name << ": " << l << "\n";
          clean = false;
        }
  }
  if (o.output.empty()) return clean;
  std::ifstream want(o.output), got(folder / "stdout.txt");
  std::vector<std::string> printed;
  for (std::string l; std::getline(got, l);) printed.push_back(l);
  bool ok = true;
  for (std::string l; std::getline(want, l);) {
    if (l.empty()) continue;
    bool found = false;
    for (const auto& p : printed) found |= p == l;
    if (!found) {
      std::cerr << "the runner did not print: " << l << "\n";
      ok = false;
    }
  }
  return ok && clean;
}

// A picture the runner wrote against its reference: every channel of every texel within the
// tolerance; otherwise `diffPath` shows the differing texels (white where off, the frame darkened
// elsewhere) and the first few differences are printed.
bool ComparePicture(const fs::path& written, const std::string& expected, const fs::path& diffPath, int tolerance) {
  uint32_t w = 0, h = 0, ew = 0, eh = 0;
  std::vector<uint8_t> got, want;
  if (!ReadPng(written, &w, &h, &got)) {
    std::cerr << "the runner wrote no readable " << written.string() << "\n";
    return false;
  }
  if (!ReadPng(expected, &ew, &eh, &want)) {
    std::cerr << "no reference picture " << expected << " (KZ_UPDATE_EXPECTED=1 makes it from this run)\n";
    return false;
  }
  if (w != ew || h != eh) {
    std::cerr << written.filename().string() << " is " << w << " x " << h << ", the reference " << ew << " x " << eh << "\n";
    return false;
  }
  std::vector<uint8_t> diff(got.size());
  size_t bad = 0;
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    bool off = false;
    for (int c = 0; c < 4; ++c) off |= std::abs(int(got[i * 4 + size_t(c)]) - int(want[i * 4 + size_t(c)])) > tolerance;
    for (int c = 0; c < 3; ++c) diff[i * 4 + size_t(c)] = off ? 255 : uint8_t(got[i * 4 + size_t(c)] / 4);
    diff[i * 4 + 3] = 255;
    if (off && bad++ < 5) {
      const size_t x = i % w, y = i / w;
      std::cerr << "texel (" << x << ", " << y << "): got " << int(got[i * 4]) << "," << int(got[i * 4 + 1]) << ","
                << int(got[i * 4 + 2]) << "," << int(got[i * 4 + 3]) << " expected " << int(want[i * 4]) << ","
                << int(want[i * 4 + 1]) << "," << int(want[i * 4 + 2]) << "," << int(want[i * 4 + 3]) << "\n";
    }
  }
  if (bad) {
    GpuPng_WriteRGBA(diffPath.string().c_str(), w, h, diff.data(), diff.size());
    std::cerr << bad << " texels differ by more than " << tolerance << " (see " << diffPath.string() << ")\n";
  }
  std::cout << (bad ? "frame differs from " : "frame matches ") << expected << "\n";
  return bad == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--") {
      for (++i; i < argc; ++i) o.extra.emplace_back(argv[i]);
    } else if (a == "--runner" && next(&v)) {
      o.runner = v;
    } else if (a == "--game" && next(&v)) {
      o.game = v;
    } else if (a == "--frames" && next(&v)) {
      o.frames = v;
    } else if (a == "--expected" && next(&v)) {
      o.expected = v;
    } else if (a == "--out" && next(&v)) {
      o.out = v;
    } else if (a == "--tolerance" && next(&v)) {
      o.tolerance = std::atoi(v.c_str());
    } else if (a == "--env" && next(&v)) {
      o.env.push_back(v);
    } else if (a == "--output" && next(&v)) {
      o.output = v;
    } else if (a == "--before" && next(&v)) {
      o.before.push_back(v);
    } else if (a == "--fresh" && next(&v)) {
      o.fresh.push_back(v);
    } else if (a == "--forbid" && next(&v)) {
      o.forbid.push_back(v);
    } else if (a == "--audio" && next(&v)) {
      o.audio = v;
    } else if (a == "--snapshot" && i + 2 < argc) {
      o.snapshots.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (a == "--fresh-home") {
      o.freshHome = true;
    } else {
      return Usage(("unknown or incomplete argument " + a).c_str());
    }
  }
  if (o.runner.empty() || o.game.empty() || o.expected.empty() || o.out.empty())
    return Usage("--runner, --game, --expected and --out are needed");
  const fs::path folder(o.out);
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::remove(folder / "out.png", ec);
  fs::remove(folder / "diff.png", ec);
  fs::remove(folder / "debug.txt", ec);
  fs::remove(folder / "out.wav", ec);
  for (const auto& [frame, expected] : o.snapshots) {
    fs::remove(folder / ("snapshot_" + frame + ".png"), ec);
    fs::remove(folder / ("diff_" + frame + ".png"), ec);
  }
  if (!o.audio.empty()) {
    o.extra.push_back("-audiowav");
    o.extra.push_back((folder / "out.wav").string());
  }
  if (o.freshHome) {
    const fs::path home = folder / "home";
    fs::remove_all(home, ec);
    fs::create_directories(home, ec);
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const std::string sub = std::string(var) == "HOME" ? "" : std::string("/") + var;
      o.env.push_back(std::string(var) + "=" + home.string() + sub);
    }
    // The software GL driver keeps its compiled shaders in the user's cache folder: with the fresh
    // one it would compile every shader anew in each run (about a third of a CPU-second of a short
    // run's start). Its cache stays where it was; the game's own files still start from nothing.
    const bool chosen = std::getenv("MESA_SHADER_CACHE_DIR") != nullptr ||
                        std::any_of(o.env.begin(), o.env.end(),
                                    [](const std::string& e) { return e.rfind("MESA_SHADER_CACHE_DIR=", 0) == 0; });
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* userHome = std::getenv("HOME");
    std::string cacheDir;
    if (cache && *cache) cacheDir = cache;
    else if (userHome && *userHome) cacheDir = std::string(userHome) + "/.cache";
    if (!chosen && !cacheDir.empty()) {
      // The driver makes only the last folder of the path: without its parent it would keep no cache.
      const fs::path shaders = fs::path(cacheDir) / "mesa_shader_cache";
      fs::create_directories(shaders, ec);
      o.env.push_back("MESA_SHADER_CACHE_DIR=" + shaders.string());
    }
  }
  for (const std::string& f : o.fresh) {
    fs::remove_all(f, ec);
    fs::create_directories(f, ec);
  }

  const int code = Run(o, folder);
  std::cout << "runner exit code " << code << " (output in " << (folder / "stdout.txt").string() << ")\n";
  if (code != 0) return 1;
  bool ok = CheckOutput(o, folder);

  if (!fs::exists(folder / "out.png")) {
    std::ifstream log(folder / "stdout.txt");
    for (std::string l; std::getline(log, l);)
      if (l.find("Failed to create the graphics device") != std::string::npos) {
        std::cout << "skipped: no OpenGL device on this machine\n";
        return 77;
      }
  }
  const char* update = std::getenv("KZ_UPDATE_EXPECTED");
  const bool updating = update && std::strcmp(update, "1") == 0;
  const bool audioOk = o.audio.empty() || CheckAudio(o, folder, updating);
  ok = ok && audioOk;
  std::vector<std::pair<fs::path, std::string>> pictures;  // written, reference
  for (const auto& [frame, expected] : o.snapshots) pictures.push_back({folder / ("snapshot_" + frame + ".png"), expected});
  pictures.push_back({folder / "out.png", o.expected});
  if (updating) {
    bool copied = true;
    for (const auto& [written, expected] : pictures) {
      fs::copy_file(written, expected, fs::copy_options::overwrite_existing, ec);
      std::cout << (ec ? "could not update " : "updated ") << expected << "\n";
      copied = copied && !ec;
    }
    return copied && audioOk ? 0 : 1;
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string diff = i < o.snapshots.size() ? "diff_" + o.snapshots[i].first + ".png" : "diff.png";
    ok = ComparePicture(pictures[i].first, pictures[i].second, folder / diff, o.tolerance) && ok;
  }
  return ok ? 0 : 1;
}
