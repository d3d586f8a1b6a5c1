// Starts of the real KVLumoTS where no display can be reached: DISPLAY names a
// display no server runs and no video driver is asked for, or a video driver
// that shows nothing is asked for ($SDL_VIDEODRIVER dummy or offscreen). The
// program says there is no display and ends, holding nothing: the next start
// says the same instead of "already running".
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

// A display number that no X server on this machine answers to.
std::string UnusedDisplay() {
    for (int n = 4093; n < 4193; ++n) {
        std::error_code ec;
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number, ec) && !fs::exists("/tmp/.X" + number + "-lock", ec))
            return ":" + number;
    }
    return {};
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(NoDisplay, TheProgramSaysThereIsNoDisplayAndEndsEveryTime) {
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path programs = tmp.path / "Programs";
    std::string error;
    ASSERT_TRUE(lay_out_program(kvtest::ProgramDir(), programs, error)) << error;
    for (const fs::path& dir : {tmp.path / "home", tmp.path / "run", tmp.path / "tmp"}) fs::create_directories(dir);
    fs::permissions(tmp.path / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::string display = UnusedDisplay();
    ASSERT_FALSE(display.empty()) << "no free display number";

    static const std::set<std::string> replaced = {
        "DISPLAY", "WAYLAND_DISPLAY", "HOME", "KV_REGISTRY", "KV_SCREEN", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
        "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "SDL_VIDEODRIVER",
        "DBUS_SESSION_BUS_ADDRESS", "LSAN_OPTIONS"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!replaced.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("HOME=" + (tmp.path / "home").string());
    env.push_back("KV_REGISTRY=" + (tmp.path / "home" / "registry.txt").string());
    env.push_back("XDG_RUNTIME_DIR=" + (tmp.path / "run").string());
    env.push_back("TMPDIR=" + (tmp.path / "tmp").string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (tmp.path / "run" / "no-bus").string());
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + kvtest::TestsDir() + "/screenwalk/lsan.supp");

    // Twice with no driver asked for, then on each driver that shows nothing.
    const char* const drivers[] = {"", "", "dummy", "offscreen"};
    for (int start = 1; start <= 4; ++start) {
        const char* driver = drivers[start - 1];
        SCOPED_TRACE("start " + std::to_string(start) + (*driver ? std::string(" on ") + driver : std::string()));
        std::vector<std::string> startEnv = env;
        if (*driver)
            startEnv.push_back(std::string("SDL_VIDEODRIVER=") + driver);
        const fs::path said = tmp.path / ("start" + std::to_string(start) + ".txt");
        Child program;
        ASSERT_EQ(program.start({(programs / "KVLumoTS").string()}, startEnv, said.string(), tmp.path.string()), 0);
        const auto deadline = Clock::now() + kStepTimeout;
        while (!program.ended() && Clock::now() < deadline) std::this_thread::sleep_for(kPoll);
        ASSERT_TRUE(program.ended()) << "KVLumoTS runs on without a display: " << ReadAll(said);
        const int status = program.status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe_status(status);
        const std::string text = ReadAll(said);
        EXPECT_NE(text.find("no display is available"), std::string::npos) << text;
        EXPECT_EQ(text.find("already running"), std::string::npos) << text;
    }
}
