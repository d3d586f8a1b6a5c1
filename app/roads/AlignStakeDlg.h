// Alignment staking: the surveyor picks a station and an offset (with extra
// and vertical offsets), sees the design elevation and the road's section
// there, and hands the target to the staking bar. The numbers live in
// AlignStakeLogic; this dialog shows them and takes the surveyor's entries.
#pragma once

#include <cstdint>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "app/roads/RoadHolder.h"
#include "app/mapview/NDCControl.h"
#include "app/roads/AlignStakeLogic.h"
#include "framework/controls.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AlignmentKV;

class CAlignStakeDlg : public CXGDialog, public RoadHolder {
    DECLARE_DYNAMIC(CAlignStakeDlg)
public:
    enum { IDD = 2631 };
    enum : int {
        IDC_AS_SIDE = 1887,
        IDC_AS_INTERVAL_CAPTION = 1888,
        IDC_AS_SETTINGS = 1209,
        IDC_AS_STAKE = 1016,
        IDC_AS_STAKE_DESIGN = 1017,
        IDC_AS_MAP = 1723,
        IDC_AS_ENLARGE = 2625,
        IDC_AS_REDUCE = 2626,
        IDC_AS_FIT = 1299,
        IDC_AS_PREV_STATION = 1655,
        IDC_AS_NEXT_STATION = 1659,
        IDC_AS_NEXT_POINT = 1305,
        IDC_AS_PREV_POINT = 1772,
        IDC_AS_STATION_LIST = 1693,
        IDC_AS_STATION = 1789,
        IDC_AS_OFFSET = 1788,
        IDC_AS_EXTRA = 1246,
        IDC_AS_VERTICAL = 1247,
        IDC_AS_INTERVAL = 1699,
        IDC_AS_ELEVATION = 1245,
        IDC_AS_TOTAL = 1248,
        IDC_AS_SOURCE = 2600,
        IDC_AS_GRAPHIC = 2611,
        // The close command of the map's bars: the guidance drawn on the map
        // goes with them.
        IDC_AS_CLEAR_MARKERS = 52,
    };

    explicit CAlignStakeDlg(CWnd* parent = nullptr);
    ~CAlignStakeDlg() override;

    // After the dialog is shown: the road to stake; fresh 1 starts on its
    // first station with no offsets, 0 takes up its stake values.
    void SetAlignment(AlignmentKV* road, int fresh);
    // The road is being deleted (null: any road): every pointer into it goes.
    void ForgetAlignment(const AlignmentKV* road) override;
    AlignStakeLogic& Logic() { return m_logic; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnStake();
    afx_msg void OnStakeDesignPoint();
    afx_msg void OnRoadSettings();
    afx_msg void OnMap();
    afx_msg void OnEnlarge();
    afx_msg void OnReduce();
    afx_msg void OnFitView();
    afx_msg void OnNextPoint();
    afx_msg void OnPreviousPoint();
    afx_msg void OnNextStation();
    afx_msg void OnPreviousStation();
    afx_msg void OnStationSelected();
    afx_msg void OnStationChanged();
    afx_msg void OnOffsetChanged();
    afx_msg void OnTotalOffsetChanged();
    afx_msg void OnElevationChanged();
    afx_msg void OnVerticalOffsetChanged();
    afx_msg void OnExtraOffsetChanged();
    afx_msg void OnIntervalChanged();
    afx_msg void OnClearMarkers();
    DECLARE_MESSAGE_MAP()

private:
    // The values into the fields.
    void ToControls();
    // Says so when the offset set lies past the design's last point.
    void TellBeyondDesign();
    // A distance field's entry: 1 with value; 0 (value untouched) when the
    // field is empty or the entry does not evaluate (refused in its field).
    // side: the side letter a station ends in (StationSide.h).
    int ReadDistance(int id, double* value, int station = 0, int* side = nullptr);
    // The station typed or chosen, or a word on why it is refused (in the
    // station field when it was typed there). Typed without its side where
    // the road reads it twice, the surveyor is asked which side.
    void TakeStation(double station, int fromField = 0, int side = kStationOnce);
    // Back or ahead, as the surveyor answers for a station the road reads
    // twice; kStationOnce for any other station.
    int AskStationSide(double station);
    // Reads the field being typed and any still holding a refused entry;
    // false when one is refused.
    bool ReadEntries();
    void UpdateControls();
    void ClearMapMarkers();
    void DrawGuidance(int refit = 0);
    // The cross-section at the station in the dialog's graphic.
    void DrawSection(int refit);
    // Enlarges (factor above 1) or reduces the graphic about its centre.
    void ZoomGraphic(double factor);
    void Layout();
    // Common end of the two stake commands.
    void HandOver(int designPoint);

    CBtn m_btnSettings, m_btnStake, m_btnStakeDesign, m_btnMap, m_btnEnlarge, m_btnReduce, m_btnFit;
    CBtn m_btnPrevStation, m_btnNextStation, m_btnNextPoint, m_btnPrevPoint;
    CComboBox m_stationList;
    CEditEx m_edits[7];
    CNDCControl m_graphic;
    AlignStakeLogic m_logic;
    int m_magnified = 0;
    // Half the width of the section drawn from a surface: 10 m in the job's unit.
    double m_halfWidth = 10.0;
    // The graphic's field (offsets x elevations, less the model's origin).
    double m_view[4] = {-10.0, 10.0, -2.0, 2.0};
    std::vector<std::uint8_t> m_currentImage;
    int m_currentImageW = 0, m_currentImageH = 0;

public:
    // The section graphic's segment (none while the dialog has no window).
    nvgraphics::Key GetGraphicSegment() const { return m_graphic.GetSegmentKey(); }
    const double* GetGraphicView() const { return m_view; }
};
