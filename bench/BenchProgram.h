// The real KVLumoTS run by a benchmark, as a surveyor runs it: laid out with
// its libraries and resources in a folder of the run's own (a new home, no
// settings, "KV Projects" beside it), on the display named by DISPLAY (Xvfb
// will do), tapped through XTest, its processor time read from the system's
// account of the process. The program is looked for in the build's bin/
// (or beside the benchmark, or in KV_PROGRAM_DIR). Pictures of the window
// (SavePicture) are for the person running the benchmark to look at.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "draw/Image.h"
#include "draw/Png.h"

extern char** environ;

namespace bench {

namespace program_fs = std::filesystem;

inline program_fs::path ProgramDir()
{
    if (const char* dir = std::getenv("KV_PROGRAM_DIR"); dir && *dir)
        return dir;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const program_fs::path exe(std::string(self, n > 0 ? static_cast<size_t>(n) : 0));
    for (const program_fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path() / "bin"})
        if (program_fs::exists(dir / "KVLumoTS"))
            return dir;
    return {};
}

// The program folder as the build lays it out (the program, its libraries
// and resource modules, help/ and mapping/), linked where the file system
// allows, so that what the program writes beside itself stays in the run's
// folder.
inline bool LayOut(const program_fs::path& from, const program_fs::path& to)
{
    std::error_code ec;
    program_fs::create_directories(to, ec);
    for (const auto& entry : program_fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        const bool tree = name == "help" || name == "mapping";
        const bool file = name == "KVLumoTS" || name.ends_with(".so") || name.find(".so.") != std::string::npos ||
                          name.ends_with(".dll");
        if (tree) {
            program_fs::copy(entry.path(), to / name,
                             program_fs::copy_options::recursive | program_fs::copy_options::create_hard_links, ec);
            if (ec) {
                ec.clear();
                program_fs::copy(entry.path(), to / name, program_fs::copy_options::recursive, ec);
            }
        } else if (file) {
            program_fs::create_hard_link(entry.path(), to / name, ec);
            if (ec) {
                ec.clear();
                program_fs::copy_file(entry.path(), to / name, ec);
            }
        }
        if (ec)
            return false;
    }
    return !ec;
}

// User and system ticks of a running process, all its threads; -1 when
// they cannot be read.
inline long long Ticks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the name: state is the 3rd field; utime and stime the
    // 14th and 15th.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 13) {
        const size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    if (fields.size() < 13)
        return -1;
    return std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str());
}

// Processor time of a process's living threads so far, in nanoseconds, as
// the scheduler counts it (-1 when it cannot be read). The ticks above are
// charged whole to the thread that runs when the clock's tick comes: an
// idle program whose threads wake on timers is charged several times what
// it runs.
inline long long RunNs(pid_t pid)
{
    long long sum = 0;
    std::error_code ec;
    const program_fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : program_fs::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long ns = 0;
        if (in >> ns)
            sum += ns;
    }
    return ec ? -1 : sum;
}

// Whether a process's main thread sleeps, waiting for something (input, a
// timer): not running, not waiting for a processor or for the disk. On a
// loaded machine a program at work spends much of its time waiting for a
// processor; its processor time alone would make it look idle.
inline bool Sleeping(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

// A process's peak resident memory so far (kB), -1 when it cannot be read.
inline long PeakKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Removes the run's folder whatever happens.
struct Scratch {
    Scratch()
    {
        std::string pattern = (program_fs::temp_directory_path() / "kv_bench_program_XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!path.empty())
            program_fs::remove_all(path, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    program_fs::path path;
};

inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One run of the program in a scratch folder: Programs/ the program,
// "KV Projects"/ its projects, home/, run/ and tmp/ what it writes elsewhere.
class ProgramRun {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::string_view kTitle = "Kestrova";

    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun() { Kill(); }

    program_fs::path Projects() const { return m_scratch.path / "KV Projects"; }

    // Lays the program out (the first time) and connects to the display:
    // empty, or why not.
    std::string Prepare()
    {
        if (m_scratch.path.empty())
            return "cannot make a scratch folder";
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return "no DISPLAY (run under Xvfb)";
        const program_fs::path from = ProgramDir();
        if (from.empty())
            return "KVLumoTS not found (build it, or name its folder in KV_PROGRAM_DIR)";
        const program_fs::path root = m_scratch.path;
        if (!program_fs::exists(root / "Programs" / "KVLumoTS") && !LayOut(from, root / "Programs"))
            return "cannot lay out the program";
        for (const char* dir : {"KV Projects", "home", "run", "tmp"})
            program_fs::create_directories(root / dir);
        program_fs::permissions(root / "run", program_fs::perms::owner_all, program_fs::perm_options::replace);
        XSetErrorHandler(IgnoreXError);
        if (!m_display)
            m_display.reset(XOpenDisplay(nullptr));
        if (!m_display)
            return "cannot open the display";
        return {};
    }

    // Starts the program: empty, or why not.
    std::string Start()
    {
        const program_fs::path root = m_scratch.path;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            const std::string_view name = entry.substr(0, entry.find('='));
            if (name != "HOME" && name != "KV_REGISTRY" && name != "KV_SCREEN" && name != "XDG_RUNTIME_DIR" &&
                name != "TMPDIR" && name != "SDL_VIDEODRIVER" && name != "DBUS_SESSION_BUS_ADDRESS" &&
                !name.starts_with("XDG_"))
                env.emplace_back(entry);
        }
        env.push_back("HOME=" + (root / "home").string());
        env.push_back("KV_REGISTRY=" + (root / "home" / "registry.txt").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "run").string());
        env.push_back("TMPDIR=" + (root / "tmp").string());
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "run" / "no-bus").string());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = (root / "Programs" / "KVLumoTS").string();
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        m_started = Clock::now();
        const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            m_pid = 0;
            return std::string("cannot start KVLumoTS: ") + std::strerror(spawned);
        }
        return {};
    }

    pid_t Pid() const { return m_pid; }
    Clock::time_point Started() const { return m_started; }
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        return true;
    }

    // The program's viewable window, 0 while there is none.
    Window FindWindow()
    {
        Display* d = m_display.get();
        Window found = 0, root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a;
                if (HasTitle(children[i]) && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        if (found && found != m_window) {
            m_window = found;
            XSetInputFocus(d, m_window, RevertToPointerRoot, CurrentTime);
            XSync(d, False);
        }
        return found;
    }

    // Waits for the window: false when the program ended or none came.
    bool WaitForWindow(std::chrono::seconds timeout)
    {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            if (!Running())
                return false;
            if (FindWindow())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits until the program's main thread has slept at every look over
    // the last `quiet` and the program has used at most `share` of a core
    // meanwhile (0: no processor time at all): it waits for the surveyor.
    // False when it ended or never settled.
    bool WaitUntilSettled(std::chrono::milliseconds quiet, std::chrono::seconds timeout, double share = 0.0)
    {
        const auto until = Clock::now() + timeout;
        const double allowed = share * std::chrono::duration<double>(quiet).count() *
                               static_cast<double>(::sysconf(_SC_CLK_TCK));
        auto asleepSince = Clock::now();
        long long ticksThen = Ticks(m_pid);
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!Running())
                return false;
            const auto now = Clock::now();
            const long long ticks = Ticks(m_pid);
            if (!Sleeping(m_pid) || static_cast<double>(ticks - ticksThen) > allowed) {
                asleepSince = now;
                ticksThen = ticks;
            } else if (now - asleepSince >= quiet) {
                return true;
            }
        }
        return false;
    }

    // A tap at a pixel of the window.
    void Tap(int x, int y) { Click(x, y, 1); }

    // One notch of the wheel (away from the surveyor: up) with the pointer
    // at a pixel of the window.
    void Wheel(int x, int y, bool up) { Click(x, y, up ? 4 : 5); }

    // The window's pixels now (0x00RRGGBB a pixel, row after row, `width`
    // a row); empty while it cannot be read.
    std::vector<std::uint32_t> Screenshot(int& width)
    {
        width = 0;
        Display* d = m_display.get();
        XWindowAttributes a;
        if (!FindWindow() || !XGetWindowAttributes(d, m_window, &a) || a.map_state != IsViewable)
            return {};
        XImage* img = XGetImage(d, m_window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                AllPlanes, ZPixmap);
        if (!img)
            return {};
        width = a.width;
        std::vector<std::uint32_t> pixels(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)] =
                    static_cast<std::uint32_t>(XGetPixel(img, x, y) & 0xFFFFFFu);
        XDestroyImage(img);
        return pixels;
    }

    // With KV_BENCH_PICTURES set to a folder, leaves there a picture of the
    // window as it is now, "name.png".
    void SavePicture(const char* name)
    {
        const char* folder = std::getenv("KV_BENCH_PICTURES");
        if (!folder || !*folder)
            return;
        int width = 0;
        const std::vector<std::uint32_t> pixels = Screenshot(width);
        if (pixels.empty() || width <= 0)
            return;
        const int height = static_cast<int>(pixels.size() / static_cast<size_t>(width));
        kv::draw::OwnedImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.view().row(y)[x] = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        kv::draw::savePng(image.view(), std::string(folder) + "/" + name + ".png");
    }

    // Ends the program (if it runs) and gives the system's account of it.
    rusage Kill()
    {
        rusage usage{};
        if (m_pid > 0) {
            int status = 0;
            ::kill(m_pid, SIGKILL);
            ::wait4(m_pid, &status, 0, &usage);
            m_pid = 0;
        }
        m_window = 0;
        return usage;
    }

private:
    // A button pressed and let go with the pointer at a pixel of the window.
    void Click(int x, int y, unsigned button)
    {
        Display* d = m_display.get();
        if (!FindWindow())
            return;
        Window child = 0;
        int rx = 0, ry = 0;
        XTranslateCoordinates(d, m_window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
        XSync(d, False);
    }

    struct DisplayCloser {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };
    bool HasTitle(Window w)
    {
        XTextProperty prop;
        if (!XGetWMName(m_display.get(), w, &prop) || !prop.value)
            return false;
        const bool same =
            prop.format == 8 && std::string_view(reinterpret_cast<char*>(prop.value), prop.nitems) == kTitle;
        XFree(prop.value);
        return same;
    }

    Scratch m_scratch;
    std::unique_ptr<Display, DisplayCloser> m_display;
    Window m_window = 0;
    pid_t m_pid = 0;
    Clock::time_point m_started;
};

inline double Seconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

}  // namespace bench
