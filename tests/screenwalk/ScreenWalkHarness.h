// The harness of the screen walks: the real KVLumoTS, laid out in a private
// program folder, runs on its own Xvfb and is driven by real X input events
// (XTest). At every step the "Kestrova" window is read back (XGetImage) and
// compared with the step's reference in tests/data/screenwalk/ with the
// tolerance the dialog pictures use. Each walk is a test_screenwalk*.cpp
// program of its own, with its own steps and references.
//
// A step that has no reference of its own (tap_and_settle, key_and_settle,
// close_and_settle) ends once the window shows the part the step changed,
// as recorded in tests/data/screenwalk/steps/: every step ends on what it
// leads to. A pause (wait_quiet) is taken only where a step says why
// nothing else tells when the program is ready for the next input.
//
// Run:    cd build/test && ctest -R ScreenWalk --output-on-failure
// Regenerate the references and step pictures:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R ScreenWalk --output-on-failure
// Record only the step pictures that are missing (a new step):
//         cd build/test && KV_RECORD_STEPS=1 ctest -R ScreenWalk --output-on-failure
// Each picture is then taken once the window changed and settled. Look at
// every picture before committing.
//
// When a step does not show its reference within the time-out, the last
// screenshot is written beside the test's output
// (build/test/tests/screenwalk/screenwalk_<step>_last.png) and named in the
// failure. A walk skips only when Xvfb cannot be started.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TestMaterial.h"
#include "draw/Png.h"

// Xlib's macros (Bool, Status, None, ...) would collide with the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace kvwalk {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A sanitized build under a loaded machine can take long for one step; a
// step that passes ends at its first matching poll.
constexpr auto kStepTimeout = 60s;
constexpr auto kPoll = 100ms;
// Only when writing references: a step's picture is taken once it stopped
// changing for this long (a person looks at the result anyway).
constexpr auto kSettle = 2s;
// Only after a step that names why nothing it leads to can be waited for
// (wait_quiet): the window stayed the same this long.
constexpr auto kQuiet = 800ms;

constexpr const char* kTitle = "Kestrova";
// Why a walk waits for a quiet window before it measures on a stake just
// begun (wait_quiet).
constexpr const char* kStakeStartTimer =
    "the stake takes a shot only once its start timer ran, half a second after the stake began, which nothing on "
    "the screen shows";
// A rectangle in the program window's pixels, read off the reference pictures.
struct Box {
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};
// The comparison the dialog and kit pictures use: a channel may be off by 40,
// and up to 1 % of the pixels may differ (text rasterising varies a little).
inline bool same_picture(const kv::draw::Image& got, const kv::draw::Image& ref, kv::draw::PictureDifference* out = nullptr) {
    const kv::draw::PictureDifference d = kv::draw::comparePictures(got, ref, 40);
    if (out) *out = d;
    return d.sameSize && d.differing <= got.width * got.height / 100;
}

// The start-up project manager's New button, and its data-folder button,
// which shows the temporary folder's name and so differs from run to run
// (start.png).
constexpr Box kNewButton{163, 415, 155, 62};
constexpr Box kFolderButton{0, 40, 636, 62};

// The names of the steps from start-up to the main window of a new project;
// each walk keeps its own references of them.
struct NewProjectSteps {
    std::string start = "start";
    std::string newProject = "new_project";
    std::string askOccupied = "ask_occupied";
    std::string mainWindow = "main_window";
};

// What a step's picture is compared on besides the whole window.
struct Look {
    // A part where the step's change is too small to count in the whole
    // window; it must match on its own as well.
    const Box* detail = nullptr;
    // A part that differs from run to run (the temporary folder's name); left
    // out of the comparison.
    const Box* ignore = nullptr;
};

// A view of part of a picture (no copy); empty when the box is not inside it.
inline kv::draw::Image region(const kv::draw::Image& image, const Box& box) {
    kv::draw::Image part;
    if (image.empty() || box.w <= 0 || box.h <= 0 || box.x < 0 || box.y < 0 || box.x + box.w > image.width ||
        box.y + box.h > image.height)
        return part;
    part.width = box.w;
    part.height = box.h;
    part.stride = image.stride;
    part.data = &image.at(box.x, box.y);
    return part;
}

// A copy of the picture with `box` (when given) blacked out.
inline kv::draw::OwnedImage without(const kv::draw::Image& image, const Box* box) {
    kv::draw::OwnedImage out(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.view().row(y), image.row(y), static_cast<size_t>(image.width) * sizeof(uint32_t));
    if (box) {
        const kv::draw::Image part = region(out.view(), *box);
        for (int y = 0; y < part.height; ++y) std::fill(part.row(y), part.row(y) + part.width, 0u);
    }
    return out;
}

// One colour all over: a window not painted yet.
inline bool blank(const kv::draw::Image& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != image.at(0, 0)) return false;
    return true;
}

inline std::string describe_status(int status) {
    std::ostringstream s;
    if (WIFEXITED(status))
        s << "exit code " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        s << "signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
    else
        s << "wait status " << status;
    return s.str();
}

// What a command prints, and its exit status.
inline int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The machine's serial devices as the program sees them (KV_SERIAL_DEVICES):
// a new folder in which `device`, a fake instrument's terminal, stands as
// ttyUSB0 and, under serial/by-id, as a USB adapter's `stableName`. The
// caller removes the folder.
inline fs::path LinkSerialDevice(const std::string& device, const std::string& stableName) {
    char pattern[] = "/tmp/kv-walk-devices-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return {};
    const fs::path devices = made;
    fs::create_directories(devices / "serial" / "by-id");
    fs::create_symlink(device, devices / "ttyUSB0");
    fs::create_symlink("../../ttyUSB0", devices / "serial" / "by-id" / stableName);
    ::setenv("KV_SERIAL_DEVICES", devices.c_str(), 1);
    return devices;
}

// A process this test started; ended and reaped whichever way the test leaves.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // argv[0] is looked up in PATH when it has no '/'. stdoutFile empty:
    // output goes where this test's goes. workDir empty: this test's.
    // Returns 0 or the error number of the failed start.
    int start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stdoutFile,
              const std::string& workDir) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (!stdoutFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        // The child dies with this test: a walk killed at its time-out must
        // not leave a program behind that holds the pseudo-terminals, the
        // display or the settings the next walk is given.
        static const std::string kDeathSignal[] = {"/usr/bin/setpriv", "--pdeathsig", "KILL", "--"};
        const bool guarded = ::access(kDeathSignal[0].c_str(), X_OK) == 0;
        std::vector<char*> args, envp;
        if (guarded)
            for (const std::string& a : kDeathSignal) args.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int err = !guarded && argv[0].find('/') == std::string::npos
                            ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data())
                            : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (err == 0) {
            m_pid = pid;
            m_reaped = false;
        }
        return err;
    }

    // True once the process ended (or never started); status() then tells how.
    bool ended() {
        if (m_pid <= 0 || m_reaped) return true;
        int st = 0;
        if (::waitpid(m_pid, &st, WNOHANG) == m_pid) {
            m_reaped = true;
            m_status = st;
        }
        return m_reaped;
    }
    int status() const { return m_status; }
    // The process's id while it runs (-1 before it started).
    pid_t pid() const { return m_pid; }

    // Asks the process to end, then forces it after a generous grace.
    void stop() {
        if (ended()) return;
        ::kill(m_pid, SIGTERM);
        for (auto until = Clock::now() + 10s; Clock::now() < until && !ended();) std::this_thread::sleep_for(kPoll);
        if (ended()) return;
        ::kill(m_pid, SIGKILL);
        int st = 0;
        ::waitpid(m_pid, &st, 0);
        m_reaped = true;
        m_status = st;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = true;
    int m_status = 0;
};

// A temporary folder removed with everything in it on every path.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "kv_screenwalk_XXXXXX").string();
        if (::mkdtemp(templ.data())) path = templ;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Xlib's default handler ends the process on any protocol error; reading a
// window that is just being replaced or unmapped is one to retry, not to die
// of.
inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// What the build lays out in its program folder: the program, its shared
// libraries and resource modules, help/ and mapping/. Files a run of the
// build's own program may have left there (its settings) are not taken.
inline bool laid_out_by_build(const fs::path& relative) {
    const std::string first = relative.begin()->string();
    if (first == "help" || first == "mapping") return true;
    if (relative.has_parent_path()) return false;
    const std::string name = relative.filename().string();
    auto ends_with = [&](std::string_view tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name == "KVLumoTS" || ends_with(".so") || name.find(".so.") != std::string::npos || ends_with(".dll");
}

// Lays out the program folder `to` from the build's, hard-linked where the
// file system allows it (the program finds its folder from /proc/self/exe,
// so a symbolic link to the program would not do). The program only reads
// these files; what it writes there is new.
inline bool lay_out_program(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        error = "cannot make " + to.string() + ": " + ec.message();
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), from);
        if (!laid_out_by_build(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const fs::path target = to / relative;
        if (it->is_directory()) {
            fs::create_directories(target, ec);
        } else {
            fs::create_hard_link(it->path(), target, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(it->path(), target, ec);
            }
        }
        if (ec) {
            error = "cannot lay out " + target.string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        error = "cannot read " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

class ScreenWalk : public ::testing::Test {
protected:
    void SetUp() override {
        m_update = std::getenv("KV_UPDATE_PICTURES") != nullptr;
        m_recordSteps = std::getenv("KV_RECORD_STEPS") != nullptr;
        ASSERT_FALSE(m_tmp.path.empty()) << "cannot make a temporary folder";
        start_xvfb();
        if (IsSkipped() || HasFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_program());
        ASSERT_NO_FATAL_FAILURE(find_window());
    }

    // --- the X server -------------------------------------------------

    // Starts Xvfb on a display number it picks itself and connects to it;
    // skips the test when the server cannot start.
    void start_xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        // Only the server keeps the writing end: the program started later
        // must not hold it open.
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string log = (m_tmp.path / "xvfb.log").string();
        const int err = m_xvfb.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"},
                                     current_environment(), log, m_tmp.path.string());
        ::close(fds[1]);
        std::string number;
        if (err == 0) number = read_display_number(fds[0]);
        ::close(fds[0]);
        if (err != 0 || number.empty()) {
            m_xvfb.stop();
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            GTEST_SKIP() << "Xvfb cannot be started ("
                         << (err != 0 ? std::string(std::strerror(err)) : std::string("it reported no display"))
                         << "); install the package xvfb. " << text.str();
        }
        m_displayName = ":" + number;
        XSetErrorHandler(ignore_x_error);
        m_display.reset(XOpenDisplay(m_displayName.c_str()));
        if (!m_display) {
            ADD_FAILURE() << "Xvfb reported display " << m_displayName << " but it cannot be opened";
            return;
        }
        int eventBase, errorBase, major, minor;
        if (!XTestQueryExtension(m_display.get(), &eventBase, &errorBase, &major, &minor)) {
            ADD_FAILURE() << "Xvfb on " << m_displayName << " has no XTEST extension";
        }
    }

    // Xvfb writes its display number and a newline once it accepts clients.
    std::string read_display_number(int fd) {
        std::string text;
        const auto deadline = Clock::now() + kStepTimeout;
        while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            const int left =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            const int r = ::poll(&p, 1, std::max(left, 1));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            char buf[32];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;  // the server ended before it was ready
            text.append(buf, static_cast<size_t>(n));
        }
        const size_t end = text.find('\n');
        if (end == std::string::npos || end == 0 || end > 6) return {};
        text.resize(end);
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ? text : std::string();
    }

    static std::vector<std::string> current_environment() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        return env;
    }

    // --- the program --------------------------------------------------

    void start_program() {
        const fs::path root = m_tmp.path;
        m_programs = root / "Programs";
        m_projects = root / "KV Projects";
        std::string error;
        ASSERT_TRUE(lay_out_program(kvtest::ProgramDir(), m_programs, error)) << error;
        ASSERT_TRUE(fs::exists(m_programs / "KVLumoTS")) << "not built: " << kvtest::ProgramDir() << "/KVLumoTS";
        for (const fs::path& dir : {m_projects, root / "home", root / "run", root / "tmp"}) fs::create_directories(dir);
        fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);

        // Everything the program writes outside its folder stays in the
        // temporary folder, so runs touch neither the build tree nor each
        // other. KV_SCREEN is not passed on: the walk runs on the program's
        // default screen, as a surveyor starts it.
        static const std::set<std::string> replaced = {
            "DISPLAY",        "WAYLAND_DISPLAY", "HOME",          "KV_REGISTRY",     "KV_SCREEN",
            "XDG_CONFIG_HOME", "XDG_DATA_HOME",  "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
            "TMPDIR",         "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS", "LSAN_OPTIONS"};
        std::vector<std::string> env;
        for (const std::string& e : current_environment())
            if (!replaced.count(e.substr(0, e.find('=')))) env.push_back(e);
        env.push_back("DISPLAY=" + m_displayName);
        env.push_back("HOME=" + (root / "home").string());
        env.push_back("KV_REGISTRY=" + (root / "home" / "registry.txt").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "run").string());
        env.push_back("TMPDIR=" + (root / "tmp").string());
        env.push_back("SDL_VIDEODRIVER=x11");
        // Leaks are checked in the program too, less the caches that the
        // font and message-bus libraries keep for the whole process.
        env.push_back(std::string("LSAN_OPTIONS=suppressions=") + kvtest::TestsDir() + "/screenwalk/lsan.supp");
        // No session bus: nothing may be launched on the walk's behalf.
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "run" / "no-bus").string());
        if (!m_screen.empty()) env.push_back("KV_SCREEN=" + m_screen);

        m_programEnv = env;
        ASSERT_NO_FATAL_FAILURE(launch_program());
    }

    void launch_program() {
        const int err = m_program.start({(m_programs / "KVLumoTS").string()}, m_programEnv, "", m_tmp.path.string());
        ASSERT_EQ(err, 0) << "cannot start KVLumoTS: " << std::strerror(err);
    }

    // The program started again on the same folders, once the last run
    // ended (its settings and projects kept), up to its window.
    void restart_program() {
        ASSERT_TRUE(m_program.ended()) << "KVLumoTS still runs";
        m_window = 0;
        m_previous = {};
        ASSERT_NO_FATAL_FAILURE(launch_program());
        ASSERT_NO_FATAL_FAILURE(find_window());
    }

    void expect_running(const std::string& step) {
        ASSERT_FALSE(m_program.ended()) << step << ": KVLumoTS ended with " << describe_status(m_program.status());
    }

    // --- the window -----------------------------------------------------

    static bool has_title(Display* d, Window w) {
        XTextProperty prop;
        if (!XGetWMName(d, w, &prop) || !prop.value) return false;
        const bool same = prop.format == 8 && std::string_view(reinterpret_cast<char*>(prop.value), prop.nitems) == kTitle;
        XFree(prop.value);
        return same;
    }

    // The process that shows a window (_NET_WM_PID), 0 when it does not say.
    static pid_t window_pid(Display* d, Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &value) == Success &&
            value && format == 32 && items == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value));
        if (value) XFree(value);
        return pid;
    }

    // The program's viewable window titled kTitle, 0 while there is none;
    // with m_preferPid set, only the window of that process (a second
    // program on the same display).
    Window lookup_window() {
        Display* d = m_display.get();
        Window found = 0, rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a;
                if (has_title(d, children[i]) && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                    (m_preferPid <= 0 || window_pid(d, children[i]) == m_preferPid))
                    found = children[i];
            }
            if (children) XFree(children);
        }
        return found;
    }

    // Follows the program's window, which may be made anew; a new one gets
    // the keyboard, as a window manager would give it (none runs here).
    bool refresh_window() {
        const Window w = lookup_window();
        if (w && w != m_window) {
            m_window = w;
            XSetInputFocus(m_display.get(), m_window, RevertToPointerRoot, CurrentTime);
            XSync(m_display.get(), False);
        }
        return w != 0;
    }

    void find_window() {
        const auto deadline = Clock::now() + kStepTimeout;
        while (!refresh_window()) {
            ASSERT_NO_FATAL_FAILURE(expect_running("start"));
            ASSERT_LT(Clock::now(), deadline) << "no viewable window titled \"" << kTitle << "\" on " << m_displayName;
            std::this_thread::sleep_for(kPoll);
        }
    }

    // The window's pixels now; empty while it cannot be read.
    kv::draw::OwnedImage screenshot() {
        Display* d = m_display.get();
        XWindowAttributes a;
        if (!refresh_window() || !XGetWindowAttributes(d, m_window, &a) || a.map_state != IsViewable) return {};
        XImage* img = XGetImage(d, m_window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                AllPlanes, ZPixmap);
        if (!img) return {};
        const unsigned long masks[3] = {img->red_mask, img->green_mask, img->blue_mask};
        kv::draw::OwnedImage shot(a.width, a.height);
        // The usual 24-bit visual holds the pixels as the picture does: rows
        // are copied. A walk takes several pictures a second.
        if (img->bits_per_pixel == 32 && img->byte_order == LSBFirst && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
            masks[2] == 0xFF && std::endian::native == std::endian::little) {
            for (int y = 0; y < a.height; ++y) {
                uint32_t* row = shot.view().row(y);
                std::memcpy(row, img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line,
                            static_cast<size_t>(a.width) * sizeof(uint32_t));
                for (int x = 0; x < a.width; ++x) row[x] &= 0xFFFFFFu;
            }
            XDestroyImage(img);
            return shot;
        }
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                uint32_t out = 0;
                for (unsigned long mask : masks) {
                    // Each channel scaled to 8 bits whatever the visual's depth.
                    const int shift = mask ? std::countr_zero(mask) : 0;
                    const unsigned long max = mask >> shift;
                    out = (out << 8) | static_cast<uint32_t>(max ? ((p & mask) >> shift) * 255 / max : 0);
                }
                shot.view().at(x, y) = out;
            }
        }
        XDestroyImage(img);
        return shot;
    }

    // --- input ----------------------------------------------------------

    // Input after the desktop's close answers what the close asked: the
    // walk takes it on from there (expect_exit_code_zero answers nothing).
    void click(const Box& box) {
        m_beforeClose = {};
        Display* d = m_display.get();
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d, m_window, DefaultRootWindow(d), box.cx(), box.cy(), &rx, &ry, &child);
        XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }

    void key(KeySym sym) {
        m_beforeClose = {};
        Display* d = m_display.get();
        const KeyCode code = XKeysymToKeycode(d, sym);
        ASSERT_NE(code, 0) << "no key for keysym " << sym;
        const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
        const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XSync(d, False);
    }

    // Printable ASCII only: its keysyms are its character codes.
    void type(std::string_view text) {
        for (char c : text) {
            ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "cannot type " << int(c);
            ASSERT_NO_FATAL_FAILURE(key(static_cast<KeySym>(c)));
        }
    }

    // What a window manager's close button does: the WM_DELETE_WINDOW
    // protocol message, which the program may answer as it likes.
    void close_window() {
        m_beforeClose = screenshot();
        Display* d = m_display.get();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_window;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, m_window, False, NoEventMask, &e);
        XSync(d, False);
    }

    // --- steps ----------------------------------------------------------

    // Polls the window until it shows the step's reference picture (and, when
    // look.detail is given, that part of it on its own), or fails after the
    // time-out naming the last screenshot. With KV_UPDATE_PICTURES the
    // settled picture becomes the reference instead.
    void expect_screen(const std::string& step, const Look& look = {}) {
        const std::string reference = std::string(KV_TEST_DATA_DIR) + "/screenwalk/" + step + ".png";
        if (m_update) {
            ASSERT_NO_FATAL_FAILURE(write_reference(step, reference, look.detail));
            return;
        }
        kv::draw::OwnedImage loaded;
        ASSERT_TRUE(kv::draw::loadPng(reference, loaded))
            << "missing " << reference << " (KV_UPDATE_PICTURES=1 writes it)";
        const kv::draw::OwnedImage ref = without(loaded.view(), look.ignore);
        kv::draw::OwnedImage last;
        kv::draw::PictureDifference whole, part;
        const auto deadline = Clock::now() + kStepTimeout;
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(expect_running(step));
            last = screenshot();
            if (!last.view().empty()) {
                const kv::draw::OwnedImage got = without(last.view(), look.ignore);
                const bool wholeSame = same_picture(got.view(), ref.view(), &whole);
                const bool partSame = !look.detail || (wholeSame && same_picture(region(got.view(), *look.detail),
                                                                                 region(ref.view(), *look.detail), &part));
                if (wholeSame && partSame) return;
            }
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(kPoll);
        }
        std::ostringstream what;
        what << "the window did not show " << reference << " (" << whole.differing << " pixels differ, max channel delta "
             << whole.maxChannelDelta;
        if (look.detail) what << "; " << part.differing << " in the detail box";
        what << ")";
        fail_step(step, what.str(), last);
    }

    // Polls until `box` of the window shows (or, with shown false, no longer
    // shows) that part of a reference: a dialog's title over numbers that
    // change, a button's caption, a button that is there. The part is
    // compared on its own, so a change too small for the whole window
    // counts. An existing reference is never rewritten; with
    // KV_UPDATE_PICTURES a missing one is taken as a step's picture is.
    // With `at`, the part is looked for there in the window (a row of a
    // list other than the one the reference shows chosen); a missing
    // reference is then taken only where it lies in the window.
    void expect_part(const std::string& reference, const Box& box, const std::string& what, bool shown = true,
                     const Box* at = nullptr) {
        const std::string path = std::string(KV_TEST_DATA_DIR) + "/screenwalk/" + reference + ".png";
        const Box& in = at ? *at : box;
        if (m_update && shown && !fs::exists(path)) {
            ASSERT_TRUE(in.x == box.x && in.y == box.y && in.w == box.w && in.h == box.h)
                << what << ": " << reference << " is missing; take it where its part lies in the window";
            ASSERT_NO_FATAL_FAILURE(write_reference(reference, path, &box));
            return;
        }
        kv::draw::OwnedImage ref;
        ASSERT_TRUE(kv::draw::loadPng(path, ref)) << "missing " << path;
        ASSERT_FALSE(region(ref.view(), box).empty()) << what << ": the box lies outside " << path;
        ASSERT_TRUE(in.w == box.w && in.h == box.h) << what << ": the part and where it is looked for differ in size";
        kv::draw::OwnedImage last;
        kv::draw::PictureDifference d;
        const auto deadline = Clock::now() + kStepTimeout;
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            last = screenshot();
            const kv::draw::Image part = last.view().empty() ? kv::draw::Image{} : region(last.view(), in);
            if (!part.empty() && same_picture(part, region(ref.view(), box), &d) == shown) return;
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(kPoll);
        }
        std::ostringstream text;
        text << "the window " << (shown ? "did not show" : "still showed") << " the part " << box.x << "," << box.y << " "
             << box.w << "x" << box.h << " of " << path;
        if (at) text << " at " << in.x << "," << in.y;
        text << " (" << d.differing << " pixels differ)";
        fail_step(what, text.str(), last);
    }

    // A tap on `box` on the way to a step known by a part of its picture
    // (`part` of `reference`, looked for at `at` when given): done as soon
    // as the part shows, with no quiet time waited out. The part must be one
    // the window does not show before the tap (a dialog's title, a list's
    // row chosen), or the wait would end before the tap was taken.
    void tap_until(const Box& box, const std::string& reference, const Box& part, const std::string& what,
                   const Box* at = nullptr) {
        // A missing reference is taken once the part differs from now.
        if (m_update) m_previous = screenshot();
        click(box);
        ASSERT_NO_FATAL_FAILURE(expect_part(reference, part, what, true, at));
    }

    // Fails the step after its time-out, keeping its last screenshot beside
    // the test's output.
    void fail_step(const std::string& step, const std::string& what, const kv::draw::OwnedImage& last) {
        const fs::path saved = fs::current_path() / ("screenwalk_" + step + "_last.png");
        const bool written = !last.view().empty() && kv::draw::savePng(last.view(), saved.string());
        FAIL() << step << ": " << what << " within " << std::chrono::duration_cast<std::chrono::seconds>(kStepTimeout).count()
               << " s; " << (written ? "last screenshot " + saved.string() : std::string("no screenshot could be taken"))
               << nearest_reference(last);
    }
    // Where only the test's output comes back (a build machine), the
    // reference picture nearest to the last screenshot tells what the
    // window showed instead.
    static std::string nearest_reference(const kv::draw::OwnedImage& last) {
        if (last.view().empty()) return {};
        std::string best;
        int fewest = std::numeric_limits<int>::max();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(KV_TEST_DATA_DIR) / "screenwalk", ec)) {
            if (entry.path().extension() != ".png") continue;
            kv::draw::OwnedImage ref;
            if (!kv::draw::loadPng(entry.path().string(), ref)) continue;
            const kv::draw::PictureDifference d = kv::draw::comparePictures(last.view(), ref.view(), 40);
            if (d.sameSize && d.differing < fewest) {
                fewest = d.differing;
                best = entry.path().filename().string();
            }
        }
        return best.empty() ? std::string() : "; nearest reference " + best + " (" + std::to_string(fewest) + " pixels differ)";
    }

    // A tap on `box` and the step it leads to.
    void tap(const Box& box, const std::string& step, const Look& look = {}) {
        click(box);
        ASSERT_NO_FATAL_FAILURE(expect_screen(step, look));
    }

    // A tap on `box` and the step it leads to, known by the part of the
    // window the step changed as it was recorded (the step's picture and
    // where it lies, listed in tests/data/screenwalk/steps/<suite>.<test>.txt):
    // done as soon as that part shows. `what` names the step; a step of the
    // same name again in the same test is a step of its own. A missing step
    // is recorded with KV_UPDATE_PICTURES or KV_RECORD_STEPS, once the
    // window changed and then stayed the same for kSettle.
    void tap_and_settle(const Box& box, const std::string& what) {
        const kv::draw::OwnedImage before = screenshot();
        click(box);
        ASSERT_NO_FATAL_FAILURE(settle_after(before, what));
    }
    // The desktop's close over a dialog is that dialog's Escape: this waits
    // for what comes after it.
    void close_and_settle(const std::string& what) {
        const kv::draw::OwnedImage before = screenshot();
        close_window();
        ASSERT_NO_FATAL_FAILURE(settle_after(before, what));
    }
    // The desktop's close over the main menu is the menu's Exit: asked, and
    // answered Yes.
    void close_over_main_menu() {
        ASSERT_NO_FATAL_FAILURE(close_and_settle("exit asked"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    }
    void key_and_settle(KeySym sym, const std::string& what) {
        const kv::draw::OwnedImage before = screenshot();
        ASSERT_NO_FATAL_FAILURE(key(sym));
        ASSERT_NO_FATAL_FAILURE(settle_after(before, what));
    }
    // Waits for the step `what` leads to from the window `before` (taken
    // before the input): its recorded picture shown.
    void settle_after(const kv::draw::OwnedImage& before, const std::string& what) {
        const StepPicture step = step_picture(what);
        if (recording(step)) {
            kv::draw::OwnedImage settled;
            ASSERT_NO_FATAL_FAILURE(settle_for_picture(before, what, settled, false));
            ASSERT_NO_FATAL_FAILURE(record_step(before, std::move(settled), step, what));
            return;
        }
        StepPlace place;
        kv::draw::OwnedImage part;
        ASSERT_NO_FATAL_FAILURE(load_step(step, what, place, part));
        const auto deadline = Clock::now() + kStepTimeout;
        kv::draw::OwnedImage last;
        int differing = 0;
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            last = screenshot();
            if (step_shown(last, place, part, differing)) {
                m_previous = std::move(last);
                return;
            }
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(kPoll);
        }
        std::ostringstream text;
        text << "the window did not show what the step leads to, " << step.name << " of " << step.index.filename()
             << " (steps/pictures/" << place.picture << " at " << place.box.x << "," << place.box.y << "; "
             << differing << " pixels differ, " << allowed_difference(place) << " may)";
        fail_step(what, text.str(), last);
    }

    // Last resort, after a step whose program goes on with work that shows
    // nothing and that the next input needs done (a timer that starts what
    // the next tap acts on): the window the same for kQuiet. `why` names the
    // work, and why nothing else tells its end.
    void wait_quiet(const std::string& what, const std::string& why) {
        SCOPED_TRACE(what + ": waited for a quiet window, as " + why);
        const auto deadline = Clock::now() + kStepTimeout;
        kv::draw::OwnedImage last, shot;
        auto since = Clock::now();
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            shot = screenshot();
            if (!shot.view().empty()) {
                if (last.view().empty() || !identical(shot.view(), last.view())) {
                    last = std::move(shot);
                    since = Clock::now();
                } else if (Clock::now() - since >= kQuiet) {
                    m_previous = std::move(last);
                    return;
                }
            }
            if (Clock::now() >= deadline) {
                fail_step(what, "the window did not stay the same", last);
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    // --- step pictures ----------------------------------------------------
    //
    // A test's steps are listed in steps/<suite>.<test>.txt, one line a
    // step: "name picture x y w h changed [ix iy iw ih]": the part of the
    // window at x,y (w x h pixels) that the step changed, kept as
    // steps/pictures/<picture> (a picture shared by every step that leads to
    // the same part), how many of its pixels changed, and the part within
    // it left out of the comparison, blacked out in the picture.

    struct StepPicture {
        fs::path index;    // the test's list of steps
        std::string name;  // the step's name in it
    };
    struct StepPlace {
        std::string picture;  // its file in steps/pictures
        Box box{0, 0, 0, 0};
        int changed = 0;  // pixels the step changed, when recorded
        std::optional<Box> ignored;
    };
    static fs::path steps_folder() { return fs::path(KV_TEST_DATA_DIR) / "screenwalk" / "steps"; }
    static bool identical(const kv::draw::Image& a, const kv::draw::Image& b) {
        const kv::draw::PictureDifference d = kv::draw::comparePictures(a, b, 0);
        return d.sameSize && d.differing == 0;
    }
    // Letters and digits of `text`, lower case, the rest one '_' each run.
    static std::string file_name_of(const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
            else if (!out.empty() && out.back() != '_') out.push_back('_');
        }
        while (!out.empty() && out.back() == '_') out.pop_back();
        if (out.size() > 80) out.resize(80);
        return out.empty() ? std::string("step") : out;
    }
    StepPicture step_picture(const std::string& what) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string owner = test ? file_name_of(std::string(test->test_suite_name())) + "." +
                                             file_name_of(std::string(test->name()))
                                       : std::string("walk");
        std::string name = file_name_of(what);
        const int seen = ++m_stepsNamed[name];
        if (seen > 1) name += "_" + std::to_string(seen);
        return {steps_folder() / (owner + ".txt"), name};
    }
    static bool read_step_place(const StepPicture& step, StepPlace& place) {
        std::ifstream in(step.index);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string name;
            StepPlace p;
            if (!(fields >> name >> p.picture >> p.box.x >> p.box.y >> p.box.w >> p.box.h >> p.changed) ||
                name != step.name)
                continue;
            Box ignored{};
            if (fields >> ignored.x >> ignored.y >> ignored.w >> ignored.h) p.ignored = ignored;
            place = p;
            return p.box.w > 0 && p.box.h > 0 && p.changed > 0;
        }
        return false;
    }
    bool recording(const StepPicture& step) const {
        StepPlace place;
        return m_update || (m_recordSteps && !read_step_place(step, place));
    }
    // The step's picture and place; fails naming what is missing.
    void load_step(const StepPicture& step, const std::string& what, StepPlace& place, kv::draw::OwnedImage& part) {
        ASSERT_TRUE(read_step_place(step, place)) << what << ": no step " << step.name << " in " << step.index
                                                  << " (KV_RECORD_STEPS=1 records the missing ones)";
        const fs::path file = steps_folder() / "pictures" / place.picture;
        ASSERT_TRUE(kv::draw::loadPng(file.string(), part) && part.view().width == place.box.w &&
                    part.view().height == place.box.h)
            << what << ": " << file << " is missing or not the size " << step.index << " gives";
    }
    // A part that differs from the picture in half the pixels the step
    // changed or more is not yet what the step leads to: the window before
    // the input is never taken for it.
    static int allowed_difference(const StepPlace& place) {
        return std::min(place.box.w * place.box.h / 100, (place.changed - 1) / 2);
    }
    // Blacks out the part of `image` (at `at` in the window) that lies in
    // `ignored` (in the window).
    static void black_out(kv::draw::Image image, const Box& at, const std::optional<Box>& ignored) {
        if (!ignored) return;
        for (int y = std::max(at.y, ignored->y); y < std::min(at.y + at.h, ignored->y + ignored->h); ++y)
            for (int x = std::max(at.x, ignored->x); x < std::min(at.x + at.w, ignored->x + ignored->w); ++x)
                image.at(x - at.x, y - at.y) = 0;
    }
    static kv::draw::OwnedImage copy_of(const kv::draw::Image& from) {
        kv::draw::OwnedImage out(from.width, from.height);
        for (int y = 0; y < from.height; ++y)
            std::memcpy(out.view().row(y), from.row(y), static_cast<size_t>(from.width) * sizeof(uint32_t));
        return out;
    }
    static bool step_shown(const kv::draw::OwnedImage& shot, const StepPlace& place, const kv::draw::OwnedImage& part,
                           int& differing) {
        const kv::draw::Image shown = shot.view().empty() ? kv::draw::Image{} : region(shot.view(), place.box);
        if (shown.empty()) return false;
        kv::draw::OwnedImage compared = copy_of(shown);
        black_out(compared.view(), place.box, place.ignored);
        const kv::draw::PictureDifference d = kv::draw::comparePictures(compared.view(), part.view(), 40);
        differing = d.differing;
        return d.sameSize && d.differing <= allowed_difference(place);
    }
    // A file chooser lists the machine's folders (the temporary folders of
    // every test that runs beside this one) in its folder tree: that tree
    // is no part of what a step leads to. Known by its list's header, as
    // tests/data/screenwalk/file_chooser_<size>.png shows it.
    static std::optional<Box> file_chooser_tree(const kv::draw::Image& window) {
        struct Chooser {
            int width, height;
            Box header, tree;
        };
        // The tree down to its scroll bar, which lies lower in a chooser
        // with no name field.
        static const Chooser kChoosers[] = {
            {640, 480, {322, 42, 316, 26}, {0, 40, 322, 366}},
            {800, 600, {402, 42, 396, 26}, {0, 40, 402, 490}},
        };
        for (const Chooser& c : kChoosers) {
            if (window.width != c.width || window.height != c.height) continue;
            kv::draw::OwnedImage header;
            const std::string file = std::string(KV_TEST_DATA_DIR) + "/screenwalk/file_chooser_" +
                                     std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
            if (kv::draw::loadPng(file, header) && same_picture(region(window, c.header), header.view())) return c.tree;
        }
        return std::nullopt;
    }
    // For a step's new picture: the window once it changed from `before` and
    // stayed the same for kSettle. With untilEnded, false when the program
    // ended first (settled left empty).
    void settle_for_picture(const kv::draw::OwnedImage& before, const std::string& what, kv::draw::OwnedImage& settled,
                            bool untilEnded) {
        const auto deadline = Clock::now() + kStepTimeout;
        kv::draw::OwnedImage shot;
        settled = {};
        auto since = Clock::now();
        for (;;) {
            if (untilEnded && m_program.ended()) {
                settled = {};
                return;
            }
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            shot = screenshot();
            const bool changed = !shot.view().empty() && (before.view().empty() || !identical(shot.view(), before.view()));
            if (!changed) {
                settled = {};
            } else if (settled.view().empty() || !identical(shot.view(), settled.view())) {
                settled = std::move(shot);
                since = Clock::now();
            } else if (Clock::now() - since >= kSettle) {
                return;
            }
            if (Clock::now() >= deadline) {
                fail_step(what, "the window did not settle on a picture other than the one before the step", shot);
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }
    // A name for a picture from its pixels (FNV-1a, 64 bits), so that the
    // steps that lead to the same part share one file.
    static std::string picture_name(const kv::draw::Image& image) {
        uint64_t hash = 1469598103934665603ull;
        auto add = [&](uint32_t value) {
            for (int i = 0; i < 4; ++i) {
                hash ^= (value >> (8 * i)) & 0xFF;
                hash *= 1099511628211ull;
            }
        };
        add(static_cast<uint32_t>(image.width));
        add(static_cast<uint32_t>(image.height));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) add(image.at(x, y) & 0xFFFFFFu);
        char text[24];
        std::snprintf(text, sizeof text, "%016llx.png", static_cast<unsigned long long>(hash));
        return text;
    }
    // Keeps the part of `settled` that differs from `before` as the step's
    // picture, and where it lies in the test's list of steps.
    void record_step(const kv::draw::OwnedImage& before, kv::draw::OwnedImage settled, const StepPicture& step,
                     const std::string& what) {
        const kv::draw::Image after = settled.view();
        ASSERT_TRUE(before.view().empty() || (before.view().width == after.width && before.view().height == after.height))
            << what << ": the window changed size; give the step a reference picture of its own (expect_screen)";
        const std::optional<Box> ignored = file_chooser_tree(after);
        // The part that changed, by more than the comparison forgives.
        int x0 = after.width, y0 = after.height, x1 = -1, y1 = -1, changed = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                if (ignored && x >= ignored->x && y >= ignored->y && x < ignored->x + ignored->w &&
                    y < ignored->y + ignored->h)
                    continue;
                const uint32_t p = after.at(x, y), q = before.view().empty() ? ~p : before.view().at(x, y);
                int worst = 0;
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
                if (worst <= 40) continue;
                ++changed;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        ASSERT_GT(changed, 0) << what << ": the step changed the window too faintly to be waited for; "
                              << "give it a reference picture or a part of one (expect_part)";
        const Box box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        kv::draw::OwnedImage part = copy_of(region(after, box));
        black_out(part.view(), box, ignored);
        const std::string picture = picture_name(part.view());
        const fs::path file = steps_folder() / "pictures" / picture;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (!fs::exists(file)) ASSERT_TRUE(kv::draw::savePng(part.view(), file.string())) << "cannot write " << file;
        std::ostringstream entry;
        entry << step.name << " " << picture << " " << box.x << " " << box.y << " " << box.w << " " << box.h << " "
              << changed;
        if (ignored) entry << " " << ignored->x << " " << ignored->y << " " << ignored->w << " " << ignored->h;
        // One line a step, in the order first recorded.
        std::vector<std::string> lines;
        bool replaced = false;
        {
            std::ifstream in(step.index);
            for (std::string line; std::getline(in, line);) {
                if (line.empty()) continue;
                const bool same = line.compare(0, step.name.size() + 1, step.name + " ") == 0;
                lines.push_back(same ? entry.str() : line);
                replaced = replaced || same;
            }
        }
        if (!replaced) lines.push_back(entry.str());
        std::ofstream out(step.index, std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
        ASSERT_TRUE(out.good()) << "cannot write " << step.index;
        m_previous = std::move(settled);
    }

    // Polls until `path` exists and is not empty.
    void expect_file(const fs::path& path) {
        const auto deadline = Clock::now() + kStepTimeout;
        std::error_code ec;
        while (!(fs::exists(path, ec) && fs::file_size(path, ec) > 0)) {
            ASSERT_NO_FATAL_FAILURE(expect_running(path.string()));
            ASSERT_LT(Clock::now(), deadline) << path << " was not written";
            std::this_thread::sleep_for(kPoll);
        }
    }

    // The picture a step ends on, for a new reference: it must differ from
    // the previous step's (in `detail` when given; the first from an unpainted
    // window) and then have stayed the same for a while.
    void write_reference(const std::string& step, const std::string& reference, const Box* detail) {
        const auto deadline = Clock::now() + kStepTimeout;
        kv::draw::OwnedImage settled, shot;
        auto since = Clock::now();
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(expect_running(step));
            shot = screenshot();
            if (detail && !shot.view().empty() && region(shot.view(), *detail).empty()) {
                FAIL() << step << ": the detail box lies outside the " << shot.view().width << " x "
                       << shot.view().height << " window; read it off the new pictures";
            }
            // Before the first step the window is not painted yet.
            const bool changed =
                !shot.view().empty() &&
                (m_previous.view().empty()
                     ? !blank(shot.view())
                     : detail ? !same_picture(region(shot.view(), *detail), region(m_previous.view(), *detail))
                              : !same_picture(shot.view(), m_previous.view()));
            if (!changed) {
                settled = {};
            } else if (settled.view().empty() || !same_picture(shot.view(), settled.view())) {
                settled = std::move(shot);
                since = Clock::now();
            } else if (Clock::now() - since >= kSettle) {
                break;
            }
            if (Clock::now() >= deadline) {
                fail_step(step, "the window did not settle on a picture other than the previous step's", shot);
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
        ASSERT_TRUE(kv::draw::savePng(settled.view(), reference)) << "cannot write " << reference;
        m_previous = std::move(settled);
    }

    // From the start-up project manager to New Project: the manager shown,
    // New tapped, the dialog shown.
    void open_new_project(const NewProjectSteps& steps = {}) {
        ASSERT_NO_FATAL_FAILURE(expect_screen(steps.start, {.ignore = &kFolderButton}));
        click(kNewButton);
        ASSERT_NO_FATAL_FAILURE(expect_screen(steps.newProject));
    }

    // New Project accepted with what it holds (OK is one Tab from the name
    // field), then the question about the occupied point answered No (its
    // focus starts on Yes; the program's dialogs leave Escape to the key
    // map): the main window of the new project.
    void accept_new_project(const NewProjectSteps& steps = {}) {
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        ASSERT_NO_FATAL_FAILURE(expect_screen(steps.askOccupied));
        ASSERT_NO_FATAL_FAILURE(answer_no_occupied_point(steps));
    }

    void answer_no_occupied_point(const NewProjectSteps& steps = {}) {
        ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        ASSERT_NO_FATAL_FAILURE(expect_screen(steps.mainWindow));
    }

    // The main road's first steps: a project of this name made from the
    // start-up project manager, up to its main window.
    void new_project(const std::string& name, const NewProjectSteps& steps = {}) {
        ASSERT_NO_FATAL_FAILURE(open_new_project(steps));
        ASSERT_NO_FATAL_FAILURE(type(name));
        ASSERT_NO_FATAL_FAILURE(accept_new_project(steps));
    }

    // Polls until the project's folder holds a file of each kind a new
    // project gets.
    void expect_project_files(const std::string& name) {
        const fs::path folder = m_projects / name;
        const std::set<std::string> wanted = {".ini", ".dbf", ".raw"};
        const auto deadline = Clock::now() + kStepTimeout;
        std::set<std::string> found;
        std::string listing;
        for (;;) {
            found.clear();
            listing.clear();
            std::error_code ec;
            for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                listing += " " + it->path().filename().string();
                std::string ext = it->path().extension().string();
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
                if (wanted.count(ext)) found.insert(ext);
            }
            if (found == wanted) return;
            ASSERT_LT(Clock::now(), deadline) << folder << " lacks a file of a kind among .ini .dbf .raw; it holds:"
                                              << (listing.empty() ? std::string(" nothing") : listing);
            std::this_thread::sleep_for(kPoll);
        }
    }

    // Polls until the program ended with exit code 0. After the desktop's
    // close over the map, which asks what Exit asks, the question (its step
    // picture, "exit asked") is answered Yes, its default; a close the
    // program ends on without asking has no such picture.
    void expect_exit_code_zero() {
        if (!m_beforeClose.view().empty()) {
            const kv::draw::OwnedImage before = std::move(m_beforeClose);
            m_beforeClose = {};
            const StepPicture step = step_picture("exit asked");
            if (recording(step)) {
                kv::draw::OwnedImage settled;
                ASSERT_NO_FATAL_FAILURE(settle_for_picture(before, "exit asked", settled, true));
                if (!settled.view().empty()) {
                    ASSERT_NO_FATAL_FAILURE(record_step(before, std::move(settled), step, "exit asked"));
                    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
                }
            } else if (StepPlace place; read_step_place(step, place)) {
                kv::draw::OwnedImage part;
                ASSERT_NO_FATAL_FAILURE(load_step(step, "exit asked", place, part));
                const auto deadline = Clock::now() + kStepTimeout;
                int differing = 0;
                while (!m_program.ended()) {
                    if (step_shown(screenshot(), place, part, differing)) {
                        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
                        break;
                    }
                    if (Clock::now() >= deadline) {
                        fail_step("exit asked", "the window did not ask what Exit asks (" + step.name + " of " +
                                                    step.index.filename().string() + ")",
                                  screenshot());
                        return;
                    }
                    std::this_thread::sleep_for(kPoll);
                }
            }
        }
        const auto deadline = Clock::now() + kStepTimeout;
        while (!m_program.ended()) {
            if (Clock::now() >= deadline) {
                fail_step("exit", "KVLumoTS did not end after its window was closed", screenshot());
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
        const int st = m_program.status();
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "KVLumoTS ended with " << describe_status(st);
    }

    // Declared so that they end in reverse: the program, the connection,
    // the server, then the folder.
    TempDir m_tmp;
    Child m_xvfb;
    std::unique_ptr<Display, DisplayCloser> m_display;
    Child m_program;

    bool m_update = false;
    // Only the step pictures that are missing are recorded (KV_RECORD_STEPS).
    bool m_recordSteps = false;
    // How many steps of each name this test took so far.
    std::map<std::string, int> m_stepsNamed;
    // The screen the program lays out for ("800x600"), set before SetUp;
    // empty: its default, the handheld's.
    std::string m_screen;
    std::string m_displayName;
    fs::path m_programs, m_projects;
    std::vector<std::string> m_programEnv;
    Window m_window = 0;
    // The process whose window the steps drive; 0: the first program's.
    pid_t m_preferPid = 0;
    kv::draw::OwnedImage m_previous;
    // The window as it was when the desktop's close was last sent.
    kv::draw::OwnedImage m_beforeClose;
};

}  // namespace kvwalk
