// A device link's environment for tests: a clock that moves only when the
// test advances it (waits on it end when it passes their deadline, or when one
// of their descriptors is ready), and settings the test sets.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "app/totalstation/LinkEnvironment.h"

namespace kvtest {

class FakeLinkEnvironment : public CLinkEnvironment {
public:
    int traceSetting = 0;
    UINT instrumentType = 2;
    int emulator = 0;
    int handheldType = 0;
    int startupFlag = 0;
    HWND mainWindow = nullptr;

    ULONGLONG Now() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }

    void Advance(ULONGLONG ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += ms;
        const uint64_t one = 1;
        for (const auto& [fd, deadline] : m_waiters)
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }

    int PollUntil(pollfd* fds, nfds_t count, ULONGLONG deadline) override
    {
        const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0)
            return -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waiters[wake] = deadline;
        }
        m_waiting.notify_all();
        std::vector<pollfd> all(fds, fds + count);
        all.push_back({wake, POLLIN, 0});
        int result = 0;
        while (true) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (deadline != kNever && m_now >= deadline)
                    break;
            }
            const int r = ::poll(all.data(), all.size(), -1);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                result = -1;
                break;
            }
            int ready = 0;
            for (nfds_t i = 0; i < count; ++i) {
                fds[i].revents = all[i].revents;
                if (all[i].revents)
                    ++ready;
            }
            if (ready) {
                result = ready;
                break;
            }
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake, &value, sizeof value);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waiters.erase(wake);
        }
        ::close(wake);
        return result;
    }

    // Settling a port costs no time here; the pauses asked for are kept so
    // a test can check a sequence's timing.
    void Pause(DWORD milliseconds) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pauses.push_back(milliseconds);
    }
    std::vector<DWORD> TakePauses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_pauses, {});
    }
    int TraceSetting() override { return traceSetting; }
    UINT InstrumentType() override { return instrumentType; }
    int IsEmulator() override { return emulator; }
    int HandheldType() override { return handheldType; }
    int StartupFlag() override { return startupFlag; }
    HWND MainWindow() override { return mainWindow; }
    void UpdateWaitText(const CString&) override {}
    int SocketsStartup() override { return 1; }
    int SocketsCleanup() override { return 1; }

    // Waits (real time, at most timeoutMs) until a thread waits on this
    // clock for exactly deadline: the point where advancing is what it needs.
    bool WaitForWaiter(ULONGLONG deadline, int timeoutMs = 60000)
    {
        return WaitForWaiterBetween(deadline, deadline, timeoutMs);
    }

    // As WaitForWaiter, for a deadline from first to last: a wait whose
    // deadline was counted from a clock the test moved meanwhile (before or
    // after the move, as the thread's timing had it).
    bool WaitForWaiterBetween(ULONGLONG first, ULONGLONG last, int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_waiting.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& [fd, d] : m_waiters)
                if (d >= first && d <= last)
                    return true;
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_waiting;
    ULONGLONG m_now = 1000000;
    std::map<int, ULONGLONG> m_waiters;  // wake descriptor → deadline
    std::vector<DWORD> m_pauses;
};

}  // namespace kvtest
