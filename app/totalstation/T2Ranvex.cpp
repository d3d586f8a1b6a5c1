// The total-station driver's laser distance meter: its latest reading and
// the window that is told when a new one comes in.
#include "app/totalstation/T2.h"

#include "framework/CWnd.h"
#include "framework/winuser.h"

namespace {

const UINT g_t2Message = ::RegisterWindowMessage(L"T2_Message");

}  // namespace

RanvexReading T2::GetRanvexReading() const
{
    std::lock_guard<std::mutex> lock(m_ranvexMutex);
    return m_ranvex;
}

void T2::SetRanvexReading(const RanvexReading& reading, WPARAM kind)
{
    std::lock_guard<std::mutex> lock(m_ranvexMutex);
    m_ranvex = reading;
    // Posted under the lock, so a receiver being cleared is never told late.
    if (m_ranvexPost)
        ::PostMessage(m_ranvexPost, g_t2Message, kind, 0);
}

void T2::SetRanvexPost(CWnd* wnd)
{
    std::lock_guard<std::mutex> lock(m_ranvexMutex);
    m_ranvexPost = wnd ? wnd->m_hWnd : nullptr;
}

HWND T2::GetRanvexPost() const
{
    std::lock_guard<std::mutex> lock(m_ranvexMutex);
    return m_ranvexPost;
}
