// The device link's view of the running program.
#include "app/totalstation/LinkEnvironment.h"

#include <cerrno>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "core/timeapi.h"
#include "framework/CWnd.h"
#include "os/winsock.h"

namespace {

// A poll on the system clock wakes at least this often, so a clock that tests
// move by hand (the program's tick source) is looked at again.
constexpr ULONGLONG kLongestPollMs = 1000;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

}  // namespace

ULONGLONG CLinkEnvironment::Now() { return ::GetTickCount64(); }

// The deadline is tested before the descriptors, so one that has already passed returns 0 without
// polling.
int CLinkEnvironment::PollUntil(pollfd* fds, nfds_t count, ULONGLONG deadline)
{
    while (true) {
        const ULONGLONG now = Now();
        if (deadline != kNever && now >= deadline)
            return 0;
        // The subtraction cannot wrap, because now is below the deadline here. With 2500 ms left
        // the waits are about 1000, 1000 and 500 ms, and the cap also keeps the value within the
        // int that poll takes.
        const ULONGLONG left = deadline == kNever ? kLongestPollMs : deadline - now;
        const int r = ::poll(fds, count, static_cast<int>(left < kLongestPollMs ? left : kLongestPollMs));
        // A signal is not a failure: the loop goes round and works out the remaining time again,
        // so interruptions do not lengthen the wait.
        if (r < 0 && errno == EINTR)
            continue;
        if (r != 0)
            return r;
    }
}

void CLinkEnvironment::Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

// Without an application object this and the queries below answer 0, or null for the window.
int CLinkEnvironment::TraceSetting()
{
    CKestrovaApp* app = App();
    return app ? app->m_traceLog : 0;
}

int CLinkEnvironment::StartupFlag()
{
    CKestrovaApp* app = App();
    return app ? app->GetStartupFlag() : 0;
}

UINT CLinkEnvironment::InstrumentType()
{
    CKestrovaApp* app = App();
    return app ? app->GetInstType() : 0;
}

int CLinkEnvironment::IsEmulator()
{
    CKestrovaApp* app = App();
    return app ? app->IsEmulator() : 0;
}

int CLinkEnvironment::HandheldType()
{
    CKestrovaApp* app = App();
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    return utility ? utility->GetHandheldType() : 0;
}

HWND CLinkEnvironment::MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

void CLinkEnvironment::UpdateWaitText(const CString& text)
{
    if (CKestrovaApp* app = App())
        app->UpdateWaitText(text);
}

int CLinkEnvironment::SocketsStartup()
{
    // The application's own start is preferred. The direct route asks for Winsock 2.2 and turns
    // its 0 for success into 1, and SocketsCleanup chooses by the same test so that the two calls
    // pair up.
    if (CKestrovaApp* app = App())
        return app->SocketsStartup();
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0 ? 1 : 0;
}

int CLinkEnvironment::SocketsCleanup()
{
    if (CKestrovaApp* app = App())
        return app->SocketsCleanup();
    return ::WSACleanup() == 0 ? 1 : 0;
}

CLinkEnvironment& CLinkEnvironment::System()
{
    // Built on the first call and shared by every caller until the program ends, so callers must
    // not delete it.
    static CLinkEnvironment system;
    return system;
}
