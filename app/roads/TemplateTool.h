// The road template editor: the zones of one side of the road's template at
// a time, with their names, widths and slopes, a preview of the cross-section
// at a station, and the zone editor for the changes of a zone along the
// road. Opened by the road settings on the road's template; OK and Cancel
// hand the result back to them, Cancel with the template as it was.
#pragma once

#include <functional>
#include <memory>

#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCControl.h"
#include "app/roads/ZoneEditorDlg.h"
#include "model/StaInternal.h"
#include "framework/commonctrls.h"
#include "framework/controls.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AlignmentKV;
class GradeSurfaceKV;
class Zone;
class ZonesKV;

class CTemplateTool : public CXGDialog {
    DECLARE_DYNAMIC(CTemplateTool)
public:
    enum { IDD = 2111 };
    enum : int {
        IDC_TT_GRID = 1150,
        IDC_TT_ZONE_MENU = 1726,
        IDC_TT_PREVIEW_TOGGLE = 1722,
        IDC_TT_STATION = 2616,
        IDC_TT_SLIDER = 2617,
        IDC_TT_AT_STATION = 1402,
        IDC_TT_LEFT = 1195,
        IDC_TT_RIGHT = 1196,
        IDC_TT_PREVIEW = 2611,
    };
    // The zone menu.
    enum : UINT {
        ID_ZONE_ADD = 2587,
        ID_ZONE_EDIT = 1015,
        ID_ZONE_DELETE = 1721,
        ID_ZONE_DELETE_ALL = 1602,
        ID_ZONE_UP = 31507,
        ID_ZONE_DOWN = 31506,
        ID_COPY_LEFT_TO_RIGHT = 1017,
        ID_COPY_RIGHT_TO_LEFT = 1018,
    };
    // The image marking the current zone's row.
    static constexpr int kCurrentImage = 28;
    // Told on closing: 1 after OK, 0 after Cancel.
    using Done = std::function<void(int ok)>;

    explicit CTemplateTool(CWnd* parent = nullptr);
    ~CTemplateTool() override;

    // Called after the editor is shown: the road's template, with the copy
    // Cancel goes back to.
    void Open(AlignmentKV* alignment, Done done);
    // The zone editor closed: the grid and the preview again.
    void Refresh();
    CGridCtrl& GetGrid() { return m_grid; }
    CZoneEditorDlg& ZoneEditor() { return m_zoneEditor; }
    Zone* GetCurrentZone() const { return m_currentZone; }
    ZonesKV* GetSide() const { return m_side; }
    // 1 left, 0 right.
    void ShowSide(int left);
    // The road whose stations the template is shown at, or null.
    AlignmentKV* Road() const { return m_alignment; }
    // The station shown (equated, as the surveyor reads it).
    double GetStation() const { return m_station; }
    // Preview limits after the last drawing (offsets and vertical offsets
    // before the margins).
    double LeftLimit() const { return m_left; }
    double RightLimit() const { return m_right; }
    double LowLimit() const { return m_low; }
    double HighLimit() const { return m_high; }

    // What the end of a cell edit does with the text left in the cell.
    void ApplyCell(int row, int col, const CString& text);
    void ClickCell(int row, int col);
    // The slider moved to pos (job units); code 8 ends the move.
    virtual void OnStationScroll(int code, int pos, CScrollBar* bar);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnZoneMenu();
    afx_msg void OnAddZone();
    afx_msg void OnEditZone();
    afx_msg void OnDeleteZone();
    afx_msg void OnDeleteAll();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnCopyLeftToRight();
    afx_msg void OnCopyRightToLeft();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    afx_msg void OnAtStation();
    afx_msg void OnStationKillFocus();
    afx_msg void OnPreviewToggle();
    afx_msg LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridEndEdit(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillZoneGrid(Zone* focus, int full);
    // The internal station of the station shown, which the zones are
    // looked up by.
    StaInternal Internal() const;
    void DrawSection();
    void LoadBoxes();
    void SaveBoxes();
    void ApplyAtStation();
    void Swap(int rowOffset);
    void CopySide(ZonesKV* from, ZonesKV* to, UINT question);
    CString SideName(const ZonesKV* side) const;
    void Close();
    void Layout();

    CBtn m_btnZones, m_btnPreview;
    CEditEx m_stationBox;
    CSliderCtrl m_slider;
    CString m_stationText;
    int m_atStation = 0;
    CZoneEditorDlg m_zoneEditor;
    int m_showLeft = 1;
    int m_result = 0;
    int m_currentRow = 0;
    double m_station = 0.0;
    CGridImageList m_images;
    CNDCControl m_preview;
    AlignmentKV* m_alignment = nullptr;
    ZonesKV* m_leftZones = nullptr;
    ZonesKV* m_rightZones = nullptr;
    ZonesKV* m_side = nullptr;
    Zone* m_currentZone = nullptr;
    GradeSurfaceKV* m_surface = nullptr;
    std::unique_ptr<GradeSurfaceKV> m_backup;
    CGridCtrl m_grid;
    Done m_done;
    double m_left = 0.0, m_right = 0.0, m_low = 0.0, m_high = 0.0;
};
