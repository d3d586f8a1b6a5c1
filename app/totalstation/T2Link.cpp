// Re-establishing the instrument link after a suspend.
#include "app/totalstation/T2.h"

#include "kits/CProgressWnd.h"

int T2::SetupLink(CWnd* progress, CString* error)
{
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    if (bar)
        bar->StepIt();
    const int answered = Connect(progress);
    if (bar)
        bar->StepIt();
    if (!answered && error)
        *error = m_lastError;
    return answered ? 1 : 0;
}
