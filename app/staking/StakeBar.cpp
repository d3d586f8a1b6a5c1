#include "app/staking/StakeBar.h"

#include "app/mainframe/MainFrame.h"

IMPLEMENT_DYNAMIC(CStakeBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CStakeBar, CXGToolbar)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
END_MESSAGE_MAP()

CStakeBar::CStakeBar() = default;

CStakeBar::~CStakeBar() = default;

void CStakeBar::Begin(int kind)
{
    m_kind = kind;
    m_design.InitPnt();
    m_alignment = nullptr;
    m_object = nullptr;
    m_station = m_offset = m_data = 0.0;
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CStakeBar::StakePoint(const Pnt& point)
{
    Begin(StakingPoint);
    m_design = point;
}

void CStakeBar::StakeStation(Alignment* alignment, const Pnt* point, int, double station, double offset)
{
    Begin(StakingStation);
    m_alignment = alignment;
    if (point)
        m_design = *point;
    m_station = station;
    m_offset = offset;
}

void CStakeBar::StakeAlignment(Alignment* alignment, double value, int, int)
{
    Begin(StakingAlignment);
    m_alignment = alignment;
    m_station = value;
}

void CStakeBar::StakeObject(double data, Object* object)
{
    Begin(StakingObject);
    m_data = data;
    m_object = object;
}

void CStakeBar::StakeSurface() { Begin(StakingSurface); }

void CStakeBar::RefreshTarget(int)
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CStakeBar::OnClose()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    switch (m_kind) {
    case StakingPoint:
        frame->ShowStakePoint(0, nullptr);
        break;
    case StakingStation:
        frame->ShowStakeStation(0, nullptr, nullptr, 0, 0.0, 0.0);
        break;
    case StakingAlignment:
        frame->ShowStakeAlignment(0, nullptr, 0.0);
        break;
    case StakingObject:
        frame->ShowStakeBar(0, 0.0, nullptr);
        break;
    case StakingSurface:
        frame->ShowStakeSurface(0);
        break;
    default:
        break;
    }
    m_kind = StakeNone;
}
