#include "Splash/LaunchMainProgram.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/files.h"
#include "core/msgbox.h"

const SplashNames kSplashNames = {
    L"KVLumoTS", L"Kestrova", L"Kestrova", L".ex_", L".desktop", L"NorvaneIM.dll",
};

namespace {

namespace fs = std::filesystem;

constexpr double kMinimumMegabytes = 12.0;
constexpr DWORD kStartWait = 10000;  // milliseconds

bool is_file(const CString& path)
{
    const DWORD a = ::GetFileAttributes(path.GetString());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool same_size_and_time(const CString& a, const CString& b)
{
    std::error_code ec1, ec2, ec3, ec4;
    const fs::path pa = kv::resolve_path(a.GetString());
    const fs::path pb = kv::resolve_path(b.GetString());
    const auto sa = fs::file_size(pa, ec1);
    const auto sb = fs::file_size(pb, ec2);
    const auto ta = fs::last_write_time(pa, ec3);
    const auto tb = fs::last_write_time(pb, ec4);
    return !ec1 && !ec2 && !ec3 && !ec4 && sa == sb && ta == tb;
}

// Exec quoting of the desktop entry specification: inside double quotes a
// quote, backquote, dollar or backslash takes a backslash; then, the value
// being a string, every backslash is doubled, and a percent sign (a field
// code) is written twice.
std::string exec_quoted(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

// Every folder's shortcut is written again at each start; what cannot be
// written is left out.
void make_shortcuts(CLauncherSystem& system, const CString& launcher)
{
    const std::string entry = SplashDesktopEntry(launcher).ToUtf8();
    for (const CString& folder : system.ShortcutFolders()) {
        const CString file = folder + kSplashNames.caption + kSplashNames.shortcut;
        kv::replace_file_contents(kv::resolve_path(file.GetString()), entry);
    }
}

}  // namespace

CString SplashDesktopEntry(const CString& launcherPath)
{
    std::string path = launcherPath.ToUtf8();
    // A line break would end the entry's line: such a path cannot be named.
    for (char& c : path)
        if (c == '\n' || c == '\r')
            c = ' ';
    const std::string name = CString(kSplashNames.caption).ToUtf8();
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n"
                       "Name=" + name + "\n"
                       "Comment=Field data collection for land surveying\n"
                       "Exec=" + exec_quoted(path) + "\n"
                       "Terminal=false\n"
                       "Categories=Science;Geoscience;\n";
    return CString::FromUtf8(text);
}

int LaunchMainProgram(CLauncherSystem& system)
{
    // The installation folder is the launcher's own, with its '/'.
    const CString launcher = system.LauncherPath();
    const int slash = launcher.ReverseFind(L'/');
    const CString folder = slash > 0 ? launcher.Left(slash + 1) : launcher;
    CString program = folder + kSplashNames.program;

    make_shortcuts(system, launcher);

    const CString systemFolder = system.SystemFolder();
    const CString imTarget = systemFolder + kSplashNames.inputMethod;
    const CString imSource = folder + kSplashNames.inputMethod;
    if (!is_file(imTarget) && is_file(imSource))
        ::CopyFile(imSource.GetString(), imTarget.GetString(), TRUE);

    const double megabytes = static_cast<double>(system.AvailableBytes() >> 20);
    if (megabytes < kMinimumMegabytes) {
        CString question;
        question.Format(L"Available free memory space is %4.1fMB and a minimum of 12MB is required, continuing may "
                        L"cause inconsistent program behaviour. Continue with program start up?",
                        megabytes);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO)
            return 0;
    }

    if (!is_file(program)) {
        const CString update = folder + kSplashNames.program + kSplashNames.update;
        program = systemFolder + kSplashNames.program;
        bool copy = false;
        if (is_file(program))
            copy = is_file(update) && !same_size_and_time(program, update);
        else if (is_file(update))
            copy = true;
        else {
            CString text;
            text.Format(L"%s not installed. Please re-install.", kSplashNames.product);
            AfxMessageBox(text, MB_OK);
            return 0;
        }
        // The copy goes through a temporary file renamed into place, with
        // the update's permissions and time: a running program is never
        // written over, and the next start finds the two alike.
        if (copy && !::CopyFile(update.GetString(), program.GetString(), FALSE))
            program = update;
    }

    const BOOL started = system.StartProcess(program, folder);
    system.Sleep(kStartWait);
    return started ? 1 : 0;
}
