// Storing a stake: the check against the staking tolerance and its report,
// the staked point's name, the staking records of the survey status and the
// raw-data log, and what follows a stored stake.
#include <cmath>
#include <cstdlib>

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "compute/slopestk.h"
#include "compute/tscalc.h"
#include "model/CrossSect.h"
#include "model/Surface.h"
#include "ui/CLoadStr.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
StkManager* Stk() { return App() ? App()->GetStkManager() : nullptr; }
CString Res(UINT id) { return CString(CLoadStr(id)); }


// A distance, or a station with station 1, in the job's display form.
CString Dist(double value, int station = 0)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions o;
        o.mode = station;
        su->FormatDistance(out, value, o);
    } else if (defined(value)) {
        out.Format(L"%.3f", value);
    }
    return out;
}

CString Angle(double value)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        su->FormatAngle(out, value, 0, 0, 0, -1);
    else if (defined(value))
        out.Format(L"%.4f", value);
    return out;
}

CString Fmt(UINT id, const CString& a)
{
    CString out;
    out.Format(Res(id), a.GetString());
    return out;
}

CString Fmt(UINT id, const CString& a, const CString& b)
{
    CString out;
    out.Format(Res(id), a.GetString(), b.GetString());
    return out;
}

CString Fmt(UINT id, const CString& a, const CString& b, const CString& c)
{
    CString out;
    out.Format(Res(id), a.GetString(), b.GetString(), c.GetString());
    return out;
}

// The value of an identifier's leading decimal digits; 0 when it has none.
long LeadingNumber(const CString& text)
{
    long value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
        if (value > 999999999L)
            break;
    }
    return value;
}

double Diff(double a, double b) { return defined(a) && defined(b) ? a - b : UNSET_VALUE; }

const wchar_t* const kCrlf = L"\r\n";

// The stake report: it opens with Store ready, and Enter answers it with
// the button that has the keyboard (Store from the text or the check box),
// never only moving the keyboard on.
class CStakeReportDlg : public CTextDlg {
public:
    using CTextDlg::CTextDlg;
    BOOL OnInitDialog() override
    {
        CTextDlg::OnInitDialog();
        if (CBtn* ok = GetOkButton(); ok && ok->m_hWnd) {
            ok->SetFocus();
            return FALSE;
        }
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
            const HWND focus = ::GetFocus();
            CBtn* pressed = GetOkButton();
            for (CBtn* button : {GetOkButton(), GetExtraButton(), GetCancelButton()})
                if (button && button->m_hWnd && focus == button->m_hWnd)
                    pressed = button;
            if (pressed && pressed->m_hWnd) {
                PostMessage(WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(pressed->m_hWnd), BN_CLICKED),
                            reinterpret_cast<LPARAM>(pressed->m_hWnd));
                return TRUE;
            }
        }
        return CTextDlg::PreTranslateMessage(pMsg);
    }
};

}  // namespace

// ---------------------------------------------------------------- records

void CStakeBar::FillStakeRecord(Pnt point, int write)
{
    CKestrovaApp* app = App();
    TscStat* state = app ? app->GetState() : nullptr;
    StkManager* stk = Stk();
    if (!state)
        return;
    StakeStat& s = state->stake;
    s.stakedPnt = point;
    m_recordProjected = 1;
    if (StakeMode == 3) {
        if (SlopeStaking == 1 && Alignment) {
            double station = UNSET_VALUE, offset = UNSET_VALUE;
            const double hint = DesignStation;
            // A rod the alignment does not reach has no station or offset:
            // the records say so rather than carry left-over numbers.
            m_recordProjected =
                Alignment->PointToStaOffset(&station, &offset, point, 0, defined(hint) ? &hint : nullptr) == 1;
            const int side = defined(offset) && offset > 0.0 ? 1 : 2;
            if (Alignment->currentCrossSect) {
                const double d = Alignment->InternalToDistance(StaInternal(Alignment->currentCrossSect->getSta()));
                DesignStation = Alignment->DistanceToStation(d);
                DesignSide = Alignment->SideAtDistance(d);
            }
            state->measureMode = 2014;
            s.designPnt = DesignPoint;
            s.station = DesignStation;
            s.stationSide = DesignSide;
            s.offsetDir = side;
            s.el = point.elevation;
            s.gd = DesignPoint.elevation;
            s.as = m_recordProjected ? Diff(station, DesignStation) : UNSET_VALUE;
            s.hh = crds_xyDefined(&point) && crds_xyDefined(&HingePoint) ? dist(&point, &HingePoint, 1) : UNSET_VALUE;
            s.vh = Diff(point.elevation, HingePoint.elevation);
            s.hc = m_recordProjected ? std::fabs(offset) : UNSET_VALUE;
            s.vc = Diff(point.elevation, Alignment->stakeClElevation);
            if (slopestk_getUsingCutSlope() == 1) {
                s.cf = 0;
                s.ds = stk ? stk->GetCutSlope() : 1.0;
            } else {
                s.cf = 1;
                s.ds = std::fabs(stk ? stk->GetFillSlope() : 1.0);
            }
            s.ob = defined(s.hh) && defined(s.vh) && s.vh != 0.0 ? std::fabs(s.hh / s.vh) : UNSET_VALUE;
            s.offset = Alignment->stakeOffset;
        } else {
            state->measureMode = 2012;
        }
    } else if (StakeMode == 5 || StakeMode == 6) {
        state->measureMode = 2011;
        s.designPnt = DesignPoint;
        // A surface or an elevation is staked where the rod stands: the
        // design elevation was taken there, so that is the design point's
        // place. Outside the surface there is no cut/fill and so no design
        // elevation to record.
        s.designPnt.northing = point.northing;
        s.designPnt.easting = point.easting;
        s.designPnt.elevation = Diff(point.elevation, CutFill);
        s.designPnt.SetDesc(StakeTitle);
    } else {
        s.designPnt = DesignPoint;
        // A design height taken from a surface says where it came from, as
        // the records of surface staking do.
        if (Surface* surface = StakeMode == 1 ? GetStakingSurface() : nullptr) {
            const CString own = DesignPoint.GetDesc(), source = Res(15070) + surface->getName();
            s.designPnt.SetDesc(own.IsEmpty() ? source : own + L" " + source);
        }
        if (HasDesignStaOff == 1 && Alignment) {
            double station = UNSET_VALUE, offset = UNSET_VALUE, along = UNSET_VALUE;
            m_recordProjected = RodStaOffset(point, 1, &station, &offset, nullptr, &along) == 1;
            state->measureMode = 2013;
            // Signed: a road that starts below 0 has its stations there.
            s.station = DesignStation;
            s.stationSide = DesignSide;
            if (m_recordProjected) {
                s.offsetDir = std::fabs(offset) < 0.001 ? 0 : (offset > 0.0 ? 1 : 2);
                s.as = along - DesignDistance();
                s.offset = std::fabs(offset);
                s.offsetElev = std::fabs(offset) - std::fabs(DesignOffset);
            } else {
                s.offsetDir = 0;
                s.as = UNSET_VALUE;
                s.offset = UNSET_VALUE;
                s.offsetElev = UNSET_VALUE;
            }
        } else if (SlopeOffsetStaking == 1) {
            StakeTitle = SavedTitle;
            double offset = UNSET_VALUE;
            if (SlopeOffsetAlignment)
                m_recordProjected = SlopeOffsetAlignment->PointToStaOffset(nullptr, &offset, point, 0) == 1;
            else
                m_recordProjected = 0;
            state->measureMode = 2014;
            s.el = point.elevation;
            s.hh = crds_xyDefined(&point) && crds_xyDefined(&HingePoint) ? dist(&point, &HingePoint, 1) : UNSET_VALUE;
            s.hc = m_recordProjected ? std::fabs(offset) : UNSET_VALUE;
        } else {
            state->measureMode = 2011;
        }
    }
    if (write == 1)
        if (CTDSRaw* raw = app->GetRawFile())
            raw->WriteMeasureModeRecords(*state);
}

// ---------------------------------------------------------------- check and report

CString CStakeBar::StakedStation(const StakeStat& s) const
{
    // The record's along difference is a distance along the road: across an
    // equation the station number alone would name another place.
    if (!Alignment)
        return Dist(s.station + s.as, 1);
    const double along = Alignment->StationToDistance(s.station, s.stationSide) + s.as;
    return StationWithSide(Alignment->DistanceToStation(along), Alignment->SideAtDistance(along));
}

CString CStakeBar::BuildStakeReport(const Pnt& point, int within, double distance, CString* title)
{
    CKestrovaApp* app = App();
    TscStat* state = app ? app->GetState() : nullptr;
    StkManager* stk = Stk();
    CString text;
    if (title)
        title->Empty();
    if (!state)
        return text;
    const StakeStat& s = state->stake;
    const double tol = stk ? stk->GetTolerance(0) : 0.0;
    if (!within && StakeMode != 5) {
        text += Res(15330);
        text += Res(15331);
        text += Fmt(15332, Dist(distance), Dist(tol));
        text += Res(15330);
    }
    const auto setTitle = [&](UINT id) {
        if (title)
            *title = Res(id);
    };
    switch (state->measureMode) {
    case 2011: {
        setTitle(24780);
        text += Fmt(24781, s.designPnt.GetIdTxt(), s.designPnt.GetDesc());
        const int type = stk ? stk->GetStakeType() : 0;
        text += Fmt(type == 2 || type == 3 ? 15776 : 24782, Dist(Diff(s.designPnt.elevation, point.elevation)));
        text += Res(24783);
        text += Fmt(24784, Dist(s.designPnt.elevation));
        text += Fmt(24785, Dist(point.elevation));
        if (crds_xyDefined(&s.designPnt)) {
            text += Fmt(24786, Dist(Diff(s.designPnt.northing, point.northing)));
            text += Fmt(24787, Dist(Diff(s.designPnt.easting, point.easting)));
        }
        break;
    }
    case 2012:
        setTitle(24788);
        text += Fmt(24789, Dist(AlongToGo, 1));
        // The offset with its side: a distance alone would not say where
        // the stake stands.
        text += Fmt(24790, OffsetWithSide(OffsetToGo));
        text += Fmt(24782, Dist(defined(CutFill) ? -CutFill : UNSET_VALUE));
        break;
    case 2013: {
        setTitle(24695);
        text += Res(24684);
        text += Res(24680) + StationWithSide(s.station, s.stationSide) + kCrlf;
        text += Res(24682) + (m_recordProjected ? StakedStation(s) : Res(24638)) + kCrlf;
        text += Res(24701);
        text += Res(24680) + (m_recordProjected ? Dist(s.offset - s.offsetElev) : Dist(std::fabs(DesignOffset))) + kCrlf;
        text += Res(24682) + (m_recordProjected ? Dist(s.offset) : Res(24638)) + kCrlf;
        text += Res(24709) + Res(s.offsetDir == 0 ? 24706 : (s.offsetDir == 1 ? 24686 : 24688)) + kCrlf;
        const double d = Diff(DesignPoint.elevation, point.elevation);
        text += Res(defined(d) && d < 0.0 ? 24711 : 24712) + Dist(defined(d) ? std::fabs(d) : UNSET_VALUE) + kCrlf;
        break;
    }
    case 2014: {
        setTitle(24676);
        const CString w = Res(s.cf == 1 ? 24652 : 24637);
        CString slope, observed;
        slope.Format(L"%.4f", s.ds);
        if (defined(s.ob))
            observed.Format(L"%.4f", s.ob);
        text += w + Res(24679);
        text += Res(24680) + slope + kCrlf;
        text += Res(24682) + observed + kCrlf;
        text += Res(24684);
        text += Res(24680) + StationWithSide(s.station, s.stationSide) + kCrlf;
        text += Res(24682) + (defined(s.as) ? StakedStation(s) : Res(24638)) + kCrlf;
        text += Res(24689);
        text += Res(24690) + Dist(s.hh) + kCrlf;
        text += L"  " + w + L"        " + Dist(defined(s.vh) ? std::fabs(s.vh) : UNSET_VALUE) + kCrlf;
        text += Res(24692);
        text += Res(24690) + (defined(s.hc) ? Dist(s.hc) : Res(24638)) + kCrlf;
        text += L"  " + w + L"        " + Dist(defined(s.vc) ? std::fabs(s.vc) : UNSET_VALUE) + kCrlf;
        break;
    }
    default:
        break;
    }
    return text;
}

int CStakeBar::CheckStakedPoint(Pnt point)
{
    CKestrovaApp* app = App();
    TscStat* state = app ? app->GetState() : nullptr;
    StkManager* stk = Stk();
    if (!state || !stk)
        return 2;
    FillStakeRecord(point, 0);
    const double tol = stk->GetTolerance(0);
    double d = UNSET_VALUE;
    int within = 1;
    if (state->measureMode != 2012) {
        within = 0;
        if (crds_xyDefined(&RodPoint) && crds_xyDefined(&DesignPoint)) {
            d = dist(&RodPoint, &DesignPoint, 1);
            within = d < tol ? 1 : 0;
        } else if (StakeMode == 5 || StakeMode == 6) {
            // Surface and elevation stakes have no plan target to miss.
            within = 1;
        }
        // A stake whose station is not the design's lies at another place
        // of the road than the one asked for, however near the rod stands
        // to the point that was set out.
        const StakeStat& s = state->stake;
        if (within && state->measureMode == 2013 && m_recordProjected && defined(s.as) && std::fabs(s.as) >= tol) {
            within = 0;
            d = std::fabs(s.as);
        }
    }
    if (within && stk->m_showPointResultsDlg == 0)
        return stk->m_storeStakePoint == 1 ? 0 : 1;
    CString title;
    const CString text = BuildStakeReport(point, within, d, &title);
    CStakeReportDlg report(this);
    report.SetButtonLayout(3);
    report.SetOkButton(Res(24713));
    report.SetExtraButton(Res(24714));
    const int answer = report.ShowText(title, text, 1, within ? Res(15328) : CString());
    const int checked = within && report.GetCheck() == 1;
    if (answer == IDOK) {
        if (checked) {
            stk->m_showPointResultsDlg = 0;
            stk->m_storeStakePoint = 1;
        }
        return 0;
    }
    if (answer == 2624) {
        if (checked) {
            stk->m_showPointResultsDlg = 0;
            stk->m_storeStakePoint = 0;
        }
        return 1;
    }
    return 2;
}

void CStakeBar::NameStakedPoint(Pnt& point)
{
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    point.key = 0;
    const CString add = stk ? stk->GetAddToId() : CString();
    if (DesignPoint.key != 0 && !add.IsEmpty()) {
        CString id;
        id.Format(L"%ld", LeadingNumber(DesignPoint.GetIdTxt()) + LeadingNumber(add));
        point.SetIdTxt(id);
    } else if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr) {
        point.SetIdTxt(setup->GetNextPointId());
    }
    // A stake marks its design: it takes the design's description, not
    // the code of whatever was measured last (a stake of a station and
    // offset has none).
    point.SetDesc(DesignPoint.GetDesc());
}

// ---------------------------------------------------------------- store flow

void CStakeBar::StoreRodPosition()
{
    StkManager* stk = Stk();
    if (stk && (stk->IsStakeType(4) || stk->IsStakeType(5)))
        return;
    StoreStakeShot(RodPoint);
}

void CStakeBar::StoreStakeShot(Pnt point)
{
    static int busy = 0;
    if (busy || !crds_xyDefined(&point))
        return;
    busy = 1;
    CKestrovaApp* app = App();
    TscStat* state = app ? app->GetState() : nullptr;
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (app)
        app->SetRedraw(0);
    const int answer = CheckStakedPoint(point);
    Pnt station;
    if (const Pnt* occupied = setup ? setup->GetOrientate()->GetStationPnt() : nullptr)
        station = *occupied;
    if (answer == 0 && state) {
        Pnt stored = point;
        NameStakedPoint(stored);
        CDlgEditPnts dialog(this);
        // The stake shot is the point's record, after the records of what
        // was staked.
        const CSvPnts::LogAs log([&](const Pnt& staked) {
            FillStakeRecord(point, 1);
            if (raw)
                raw->WriteStakeShot(station, &staked, state->stake.shot);
        });
        // The stake's description is its design's, not a code the surveyor
        // typed: storing it asks nothing about the feature code list.
        if (dialog.EditPoint(&stored, 0x818 | EDITPNT_NO_NEW_CODE_QUESTION, &state->stake.shot, nullptr, CString()) ==
            1)
            AfterStakeStored();
    } else if (answer == 1 && state) {
        FillStakeRecord(point, 1);
        if (raw)
            raw->WriteStakeShot(station, nullptr, state->stake.shot);
        AfterStakeStored();
    }
    T2* t2 = app ? app->GetT2() : nullptr;
    if (m_restartTracking == 1 && t2 && t2->IsConnected() && t2->HasTrackingCommand())
        t2->SetTrackingMode(1, 0, nullptr);
    if (app)
        app->SetRedraw(1);
    // A stake-out that goes on takes the keyboard back from the dialogs, so
    // that Enter stores the next stake.
    if (m_running)
        TakeKeyboard();
    busy = 0;
}

void CStakeBar::AfterStakeStored()
{
    CKestrovaApp* app = App();
    TscStat* state = app ? app->GetState() : nullptr;
    StkManager* stk = Stk();
    if (!app || !state || !stk)
        return;
    const StakeStat& s = state->stake;
    // 1. The offset point of a slope stake, the offset beyond the catch point.
    if (StakeMode == 3 && SlopeStaking == 1 && s.offset > 0.0 && Alignment) {
        CPrompt prompt(Res(24672), 4);
        if (prompt.AskYesNo(Res(24673), 1) == 1) {
            SavedTitle = Res(24674) + StakeTitle;
            double catchOffset = UNSET_VALUE;
            const double near = DesignDistance();
            Alignment->PointToDistanceOffset(nullptr, &catchOffset, s.stakedPnt, 0, defined(near) ? &near : nullptr);
            double offset = s.offset + (defined(catchOffset) ? std::fabs(catchOffset) : 0.0);
            if (s.offsetDir == 2)
                offset = -offset;
            SlopeOffsetPoint.InitPnt();
            Alignment->PointAtDistance(&SlopeOffsetPoint, Alignment->StationToDistance(s.station, s.stationSide), offset, 0);
            SlopeOffsetPoint.elevation = s.el;
            SlopeOffsetPoint.SetIdTxt(Res(24675));
            SlopeOffsetStaking = 1;
            Restaking = 1;
            AlignmentKV* alignment = Alignment;
            EndStaking(0);
            SlopeOffsetAlignment = alignment;
            StakePoint(SlopeOffsetPoint);
            return;
        }
    }
    // 2. A point of the staking list is staked out now.
    if (FromPointStaking == 1 && stk->m_useStakeList == 1) {
        TheLXDoc().stakingList().MarkStaked(&DesignPoint);
        CKestrovaDoc* doc = app->GetDocument();
        CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
        if (CgPointKV* stored = store ? store->FindPoint(DesignPoint.GetIdTxt()) : nullptr) {
            Pnt p;
            stored->getPnt(p);
            DesignPoint.SetCoords(p.easting, p.northing, p.elevation);
            // Role 3 (staked out); 0 keeps the point's own DTM attribute.
            store->StorePoint(&p, 1, 0, 3, 0, 0, 0, static_cast<int>(stored->getZoneNumber()), 0, 0);
        }
    }
    // 3. A single design ends its run. A turn declined at its start ended
    // nothing (staking went on to this stake), so it holds back no
    // follow-up: the dialog or list the run came from comes back.
    if (HasDesignStaOff == 1 || SlopeOffsetStaking == 1 || FromPointStaking == 1) {
        TurnCancelled = 0;
        EndStaking(0);
    }
}

// ---------------------------------------------------------------- information

CString CStakeBar::BuildStakeInfo()
{
    const wchar_t* const kEnd = L"\r\r\n";
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    CString text;
    if (HasDesignStaOff == 1) {
        text += Res(24636) + StakeTitle + kEnd;
        if (crds_xyDefined(&RodPoint) && crds_xyDefined(&DesignPoint)) {
            double s = 0.0, o = 0.0, along = 0.0;
            int projected = 1, stationSide = kStationOnce;
            if (Alignment)
                projected = RodStaOffset(RodPoint, 1, &s, &o, &stationSide, &along);
            if (!projected) {
                text += Res(24638);
                text += kEnd;
            } else {
                const UINT side = std::fabs(o) < 0.001 ? 24591 : (o > 0.0 ? 24592 : 24593);
                text += Fmt(24642, StationWithSide(s, stationSide), Res(side), Dist(std::fabs(o)));
                text += Res(24643);
                // Ahead or back of the design along the road: across an
                // overlap the stations alone would read as on station.
                const double ds = Alignment ? DesignDistance() - along : DesignStation - s;
                if (std::fabs(ds) < 0.001)
                    text += Res(24644);
                else if (ds > 0.0)
                    text += Res(24645) + Dist(std::fabs(ds));
                else
                    text += Res(24646) + Dist(std::fabs(ds));
                text += kEnd;
                // A rod on the centre line is still told how far out the
                // design lies.
                if (o != 0.0 || (defined(DesignOffset) && std::fabs(DesignOffset) >= 0.001)) {
                    const double delta = DesignOffset < 0.0 ? o - DesignOffset : DesignOffset - o;
                    text += L"        ";
                    // On the design offset, said as on station is: the
                    // readout's bare "Offset" label would be a stray line.
                    if (std::fabs(delta) < 0.001)
                        text += Res(24581);
                    else if (delta > 0.0 && std::fabs(DesignOffset) > 0.05)
                        text += Res(24648) + Dist(std::fabs(delta));
                    else
                        text += Res(24649) + Dist(std::fabs(delta));
                    text += kEnd;
                }
            }
        } else {
            text += Res(24638);
            text += kEnd;
        }
        text += kEnd;
    }
    if (SlopeStaking == 0) {
        text += Res(24650);
        if (!DesignPoint.GetIdTxt().IsEmpty()) {
            text += Res(24651) + DesignPoint.GetIdTxt() + kEnd;
            text += Res(24653) + DesignPoint.GetDesc() + kEnd;
        }
        for (int k = 0; k < 3; ++k) {
            CString label, value;
            if (su) {
                su->GetUnitName(label, k, 1, 0, 12);
                su->SetCoordValuesFromPnt(DesignPoint);
                su->FormatCoordField(value, k, 0, 0, -1);
            }
            text += L"  " + label + value + kEnd;
        }
        text += kEnd;
    }
    const UINT type = app ? app->GetInstType() : 0;
    if (!IsGnss(type) && !(StakeMode == 3 && HasDesignStaOff == 1)) {
        text += Res(24662);
        text += Res(24663) + Angle(DesignShot.hz) + kEnd;
        text += Res(24665) + (defined(DesignPoint.elevation) ? Angle(DesignShot.zenith) : Res(24661)) + kEnd;
        text += Res(24667) + Dist(DesignShot.slopeDist) + kEnd;
        // The horizontal distance the sight reduces to in the job's frame:
        // the ground distance to the design point, curvature and all.
        text += Res(24669) +
                Dist(defined(DesignShot.slopeDist) && defined(DesignShot.zenith)
                         ? JobFrame::Current().GroundHorizontal(DesignShot)
                         : UNSET_VALUE) +
                kEnd;
    }
    return text;
}

void CStakeBar::OnStakeInfo()
{
    CTextDlg dialog(this);
    dialog.ShowText(Res(24606), BuildStakeInfo(), 0);
}
