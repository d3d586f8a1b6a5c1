// The running program's link environment (its clock and settings) without the
// pauses a real instrument is given to settle: the fake instruments answer at
// once, and a test of the program pays for no waiting it does not check. The
// pauses asked for are kept for a test that checks a sequence's timing.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "app/totalstation/LinkEnvironment.h"

namespace kvtest {

class QuickLinkEnvironment : public CLinkEnvironment {
public:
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

private:
    std::mutex m_mutex;
    std::vector<DWORD> m_pauses;
};

}  // namespace kvtest
