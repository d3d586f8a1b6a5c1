#include "ui/CMenuOD.h"

#include "draw/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"

namespace {
// Touch-sized rows; not scaled.
constexpr UINT kItemHeight = 30;
constexpr UINT kPixelsPerChar = 10;
}  // namespace

CMenuOD::CMenuOD() { m_font.CreatePointFont(KVGetApp()->GetHiDpi()->ScaleY2(80), L"Tahoma"); }

CMenuOD::~CMenuOD() {
    DestroyMenu();
    for (CString* text : m_texts) {
        delete text;
    }
}

void CMenuOD::SetupOwnerDraw() {
    const UINT count = GetMenuItemCount();
    if (count == static_cast<UINT>(-1)) {
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        CString text;
        GetMenuString(i, text, MF_BYPOSITION);
        if (text.IsEmpty()) {
            continue;
        }
        const UINT id = GetMenuItemID(static_cast<int>(i));
        auto* kept = new CString(text);
        m_texts.push_back(kept);
        ModifyMenu(i, MF_BYPOSITION | MF_OWNERDRAW, id, reinterpret_cast<LPCTSTR>(kept));
    }
}

void CMenuOD::MeasureItem(LPMEASUREITEMSTRUCT item) {
    if (!item) {
        return;
    }
    const auto* text = reinterpret_cast<const CString*>(item->itemData);
    if (!text) {
        return;
    }
    item->itemHeight = kItemHeight;
    item->itemWidth = kPixelsPerChar * static_cast<UINT>(text->GetLength());
}

void CMenuOD::DrawItem(LPDRAWITEMSTRUCT item) {
    if (!item || !item->hDC) {
        return;
    }
    const auto* text = reinterpret_cast<const CString*>(item->itemData);
    CDC dc;
    dc.Attach(item->hDC);
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.FillSolidRect(&item->rcItem, ::GetSysColor(COLOR_BTNFACE));
    if ((item->itemState & ODS_SELECTED) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        dc.FillSolidRect(&item->rcItem, ::GetSysColor(COLOR_HIGHLIGHT));
    }
    if (text) {
        dc.TextOut(item->rcItem.left, item->rcItem.top, *text);
    }
    if (oldFont) {
        dc.SelectObject(oldFont);
    }
    dc.Detach();
}
