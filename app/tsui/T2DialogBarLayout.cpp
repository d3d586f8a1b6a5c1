// The instrument bar's buttons by layout and their places.
#include "app/core/KestrovaApp.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"

namespace {
constexpr int kImageSelect = 3051;
constexpr int kImageReconnect = 2998;
constexpr int kImageSize = 32;

}  // namespace

void CT2DialogBar::CreateButtons()
{
    for (std::unique_ptr<CBtn>* button : {&m_btnSelect, &m_btnReconnect}) {
        if (*button && (*button)->m_hWnd)
            (*button)->DestroyWindow();
        button->reset();
    }
    if (!m_hWnd)
        return;
    // The buttons of a connected instrument come with the measuring modes;
    // until it answers the bar offers to choose or reconnect it.
    if (GetLayoutKind() == LayoutNotConnected) {
        struct Spec {
            std::unique_ptr<CBtn>& button;
            UINT id;
            int image;
            const wchar_t* text;
        } specs[] = {{m_btnSelect, IDC_T2_SELECT_INSTRUMENT, kImageSelect, L"Select Instrument"},
                     {m_btnReconnect, IDC_T2_RECONNECT, kImageReconnect, L"Reconnect"}};
        for (Spec& s : specs) {
            auto button = std::make_unique<CBtn>();
            CRect r(0, 0, 1, 1);
            if (!button->AddButton(this, s.id, 0, r, s.image, s.text, 0, kImageSize, 0))
                continue;
            button->SetWindowText(s.text);
            button->SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
            s.button = std::move(button);
        }
    }
    SetLayoutPending(1);
    Invalidate(FALSE);
}

void CT2DialogBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!GetLayoutPending() || !GetInitialized() || client.Width() <= 0)
        return;
    const int w = client.Width(), h = client.Height();
    if (m_btnSelect && m_btnReconnect) {
        const int half = h / 2;
        m_btnSelect->MoveWindow(AppScaleX(1), AppScaleY(1), w - AppScaleX(2), half, TRUE);
        const int y = AppScaleY(1) + half + AppScaleY(1);
        m_btnReconnect->MoveWindow(AppScaleX(1), y, w - AppScaleX(2), h - AppScaleY(1) - y, TRUE);
    }
    SetLayoutPending(0);
}

void CT2DialogBar::OnSelectInstrument()
{
    CInstProfDlg dialog(nullptr);
    dialog.DoModal();
    OnInstrumentChanged();
}

void CT2DialogBar::OnReconnect()
{
    CInstProfDlg dialog(nullptr);
    dialog.ConnectSelected(1);
    OnInstrumentChanged();
}

void CT2DialogBar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
