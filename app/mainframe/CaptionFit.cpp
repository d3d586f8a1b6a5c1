/*
 * Lowers a control's font height pixel by pixel until its caption fits the given width.
 * SetBaseFont has to come first, as Fit does nothing without a base font. The smaller fonts are
 * built once per height, shared by the controls and owned here, so this object must outlive their
 * use.
 */
#include "app/mainframe/CaptionFit.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "ui/WindowFont.h"

namespace {
// Below this cell height (pixels) a caption no longer reads on the screens
// the program runs on.
constexpr int kSmallestHeight = 11;
// Steps between the bar's font and the smallest one.
constexpr int kStep = 1;
}  // namespace

CCaptionFit::CCaptionFit() = default;
CCaptionFit::~CCaptionFit() = default;

void CCaptionFit::SetBaseFont(CFont* base)
{
    m_base = base && base->GetSafeHandle() ? base : nullptr;
    m_baseHeight = 0;
    if (m_base) {
        LOGFONT lf{};
        m_base->GetLogFont(&lf);
        m_baseHeight = std::abs(static_cast<int>(lf.lfHeight));
    }
}

CFont* CCaptionFit::FontOfHeight(int height)
{
    auto& slot = m_fonts[height];
    if (!slot) {
        LOGFONT lf{};
        m_base->GetLogFont(&lf);
        // The sign is kept because a negative height means character height and a positive one
        // cell height. Width 0 lets the system choose a matching one.
        lf.lfHeight = lf.lfHeight < 0 ? -height : height;
        lf.lfWidth = 0;
        slot = std::make_unique<CFont>();
        if (!slot->CreateFontIndirect(&lf))
            return m_base;
    }
    return slot.get();
}

int CCaptionFit::TextWidth(CWnd* control, CFont* font) const
{
    CString caption;
    control->GetWindowText(caption);
    if (caption.IsEmpty())
        return 0;
    CClientDC dc(control);
    CFont* old = dc.SelectObject(font);
    int widest = 0;
    // A caption with line breaks of its own is as wide as its widest line.
    int start = 0;
    for (;;) {
        const int end = caption.Find(L'\n', start);
        const CString line = end < 0 ? caption.Mid(start) : caption.Mid(start, end - start);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(line).cx));
        if (end < 0)
            break;
        start = end + 1;
    }
    dc.SelectObject(old);
    return widest;
}

void CCaptionFit::Fit(CWnd* control, int width)
{
    if (!m_base || !control || !control->GetSafeHwnd())
        return;
    CFont* font = m_base;
    if (m_baseHeight > 0 && TextWidth(control, m_base) > width) {
        // From a base height of 14 this tries 13, 12 and 11, and stays with 11 if none fits. A
        // base of 11 or less is never reduced.
        for (int h = m_baseHeight - kStep; h >= kSmallestHeight; h -= kStep) {
            font = FontOfHeight(h);
            if (TextWidth(control, font) <= width)
                break;
        }
    }
    const HFONT handle = static_cast<HFONT>(font->GetSafeHandle());
    HFONT& chosen = m_chosen[control];
    // The control's actual font is compared too, so one changed elsewhere is set again, while an
    // unchanged control is not redrawn.
    if (chosen != handle || kv::nvui::GetWindowFont(control) != handle) {
        chosen = handle;
        kv::nvui::SetWindowFont(control, handle, TRUE);
    }
}

HFONT CCaptionFit::GetFontFor(CWnd* control) const
{
    const auto it = m_chosen.find(control);
    return it == m_chosen.end() ? nullptr : it->second;
}
