// Processor time from the program's start to its first window: KVLumoTS
// started as a surveyor starts it the first time (a new home, no settings),
// on the display named by DISPLAY (Xvfb will do), until its window is up and
// the program waits for the surveyor; then it is ended and the system's own
// account of the finished process read. Counters: "cpu_s" the program's
// processor time, user and system, all its threads (target: under 0.25);
// "wall_s" the wall time until the window was seen. The program is looked
// for in the build's bin/ (or beside the benchmark, or in KV_PROGRAM_DIR).
#include <benchmark/benchmark.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kTitle = "Kestrova";
constexpr auto kTimeout = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(20);
// The program waits for the surveyor once its processor time stays put
// this long (its idle timers cost far less than one clock tick in it).
constexpr auto kSettled = std::chrono::milliseconds(600);

fs::path ProgramDir()
{
    if (const char* dir = std::getenv("KV_PROGRAM_DIR"); dir && *dir)
        return dir;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const fs::path exe(std::string(self, n > 0 ? static_cast<size_t>(n) : 0));
    for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path() / "bin"})
        if (fs::exists(dir / "KVLumoTS"))
            return dir;
    return {};
}

// The program folder as the build lays it out (the program, its libraries
// and resource modules, help/ and mapping/), linked where the file system
// allows, so that what the program writes beside itself stays in the run's
// folder.
bool LayOut(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        const bool tree = name == "help" || name == "mapping";
        const bool file = name == "KVLumoTS" || name.ends_with(".so") || name.find(".so.") != std::string::npos ||
                          name.ends_with(".dll");
        if (tree) {
            fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
            if (ec) {
                ec.clear();
                fs::copy(entry.path(), to / name, fs::copy_options::recursive, ec);
            }
        } else if (file) {
            fs::create_hard_link(entry.path(), to / name, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(entry.path(), to / name, ec);
            }
        }
        if (ec)
            return false;
    }
    return !ec;
}

// User and system ticks of a running process, -1 when it cannot be read.
long long Ticks(pid_t pid)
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

bool HasTitle(Display* d, Window w)
{
    XTextProperty prop;
    if (!XGetWMName(d, w, &prop) || !prop.value)
        return false;
    const bool same =
        prop.format == 8 && std::string_view(reinterpret_cast<char*>(prop.value), prop.nitems) == kTitle;
    XFree(prop.value);
    return same;
}

bool WindowShown(Display* d)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            found = HasTitle(d, children[i]) && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable;
        }
        if (children)
            XFree(children);
    }
    return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// Removes the run's folder whatever happens.
struct Scratch {
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "kv_bench_start_XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    fs::path path;
};

struct Start {
    bool ok = false;
    std::string error;
    double cpu = 0.0, wall = 0.0;
};

Start StartOnce(const fs::path& programDir, Display* display)
{
    Start result;
    Scratch scratch;
    if (scratch.path.empty()) {
        result.error = "cannot make a scratch folder";
        return result;
    }
    const fs::path programs = scratch.path / "Programs";
    if (!LayOut(programDir, programs)) {
        result.error = "cannot lay out the program";
        return result;
    }
    for (const char* dir : {"home", "run", "tmp"})
        fs::create_directories(scratch.path / dir);
    fs::permissions(scratch.path / "run", fs::perms::owner_all, fs::perm_options::replace);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        if (name != "HOME" && name != "KV_REGISTRY" && name != "KV_SCREEN" && name != "XDG_RUNTIME_DIR" &&
            name != "TMPDIR" && name != "SDL_VIDEODRIVER" && name != "DBUS_SESSION_BUS_ADDRESS" &&
            !name.starts_with("XDG_"))
            env.emplace_back(entry);
    }
    env.push_back("HOME=" + (scratch.path / "home").string());
    env.push_back("KV_REGISTRY=" + (scratch.path / "home" / "registry.txt").string());
    env.push_back("XDG_RUNTIME_DIR=" + (scratch.path / "run").string());
    env.push_back("TMPDIR=" + (scratch.path / "tmp").string());
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (scratch.path / "run" / "no-bus").string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (programs / "KVLumoTS").string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto begin = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = std::string("cannot start KVLumoTS: ") + std::strerror(spawned);
        return result;
    }

    // The window first, then the program settled behind it.
    bool shown = false, ended = false;
    int status = 0;
    while (Clock::now() - begin < kTimeout && !ended) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (WindowShown(display)) {
            shown = true;
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    result.wall = std::chrono::duration<double>(Clock::now() - begin).count();
    long long last = Ticks(pid);
    auto still = Clock::now();
    while (shown && Clock::now() - begin < kTimeout && Clock::now() - still < kSettled) {
        std::this_thread::sleep_for(kPoll);
        const long long now = Ticks(pid);
        if (now != last) {
            last = now;
            still = Clock::now();
        }
    }

    rusage usage{};
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
    }
    if (!shown) {
        result.error = ended ? "KVLumoTS ended before its window was shown" : "no window titled Kestrova was shown";
        return result;
    }
    result.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    result.ok = true;
    return result;
}

void BM_StartToFirstWindow(benchmark::State& state)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        state.SkipWithError("no DISPLAY (run under Xvfb)");
        return;
    }
    const fs::path programDir = ProgramDir();
    if (programDir.empty()) {
        state.SkipWithError("KVLumoTS not found (build it, or name its folder in KV_PROGRAM_DIR)");
        return;
    }
    XSetErrorHandler(IgnoreXError);
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        state.SkipWithError("cannot open the display");
        return;
    }
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const Start start = StartOnce(programDir, display.get());
        if (!start.ok) {
            state.SkipWithError(start.error.c_str());
            return;
        }
        cpu += start.cpu;
        wall += start.wall;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / runs;
    state.counters["wall_s"] = wall / runs;
}
BENCHMARK(BM_StartToFirstWindow)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
