// The road settings: for one alignment the surveyor chooses the design
// sources that give it elevations and a cross-section (a profile, a
// template, the job's cross-sections or a surface), sets its start station
// and start point, makes a new profile or template, opens the alignment
// editor and starts alignment staking.
#pragma once

#include <memory>

#include "app/mainframe/XGDialog.h"
#include "app/roads/RoadHolder.h"
#include "framework/controls.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AlignmentKV;
class CAlignEditor;
class CProfileEditor;
class CTemplateTool;

class CgPointKV;

class CAlignSettings : public CXGDialog, public RoadHolder {
    DECLARE_DYNAMIC(CAlignSettings)
public:
    enum { IDD = 2641 };
    enum : int {
        IDC_RS_EDIT_ALIGNMENT = 2797,
        IDC_RS_NEW_PROFILE = 2796,
        IDC_RS_NEW_TEMPLATE = 2798,
        IDC_RS_EDIT_PROFILE = 1796,
        IDC_RS_EDIT_TEMPLATE = 1795,
        IDC_RS_PROFILE = 2613,
        IDC_RS_TEMPLATE = 2614,
        IDC_RS_SECTIONS = 2615,
        IDC_RS_SURFACE = 2616,
        IDC_RS_STATION = 2906,
        IDC_RS_COORD1 = 2900,
        IDC_RS_COORD2 = 2901,
        IDC_RS_START_POINT = 2813,
        IDC_RS_LENGTH = 747,
        IDC_RS_SECTIONS_BOX = 1202,
        IDC_RS_TEMPLATE_BOX = 1203,
        IDC_RS_SURFACE_BOX = 1195,
        IDC_RS_CAPTION2 = 2662,
        IDC_RS_CAPTION1 = 2661,
        IDC_RS_STAKE = 2624,
        IDC_RS_PICK_START = 1798,
        IDC_RS_SURFACES = 2799,
        IDC_RS_STAKE_SETTINGS = 1748,
        // The commands the two buttons give, also reachable as commands.
        ID_RS_SURFACE_MANAGER = 31517,
        ID_RS_STAKE_SETTINGS = 566,
    };

    explicit CAlignSettings(CWnd* parent = nullptr);
    ~CAlignSettings() override;

    // Called after the dialog is shown: the road and the job file.
    void SetAlignment(AlignmentKV* road, const CString& roadFile);
    // Rebuilds the dialog from the road; changed 1 after an editor's OK
    // (the job is saved), fromTemplate 1 from the template editor.
    void LoadAlignment(int changed, int fromTemplate);
    // The alignment editor, made on first use.
    CAlignEditor* GetAlignEditor();
    CProfileEditor* GetProfileEditor() const { return m_profileEditor.get(); }
    CTemplateTool* GetTemplateTool() const { return m_templateTool.get(); }
    // The road is being deleted (null: any): every pointer into it goes.
    void ForgetAlignment(const AlignmentKV* road) override;
    AlignmentKV* Road() const { return m_road; }
    int IsChanged() const { return m_changed; }
    // The select-point tool's answer to the start point pick: the dialog comes back.
    static void OnStartPointPicked(int result, CgPointKV* point);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnStake();
    afx_msg void OnEditAlignment();
    afx_msg void OnNewProfile();
    afx_msg void OnNewTemplate();
    afx_msg void OnEditProfile();
    afx_msg void OnEditTemplate();
    afx_msg void OnSectionsBox();
    afx_msg void OnTemplateBox();
    afx_msg void OnSurfaceBox();
    afx_msg void OnProfileSelected();
    afx_msg void OnTemplateSelected();
    afx_msg void OnSectionSurfaceSelected();
    afx_msg void OnStartStationChanged();
    afx_msg void OnFirstCoordChanged();
    afx_msg void OnSecondCoordChanged();
    afx_msg void OnStartPointChanged();
    afx_msg void OnPickStartPoint();
    afx_msg void OnSurfaceManager();
    afx_msg void OnStakeSettings();
    DECLARE_MESSAGE_MAP()

private:
    void FillProfiles();
    void FillTemplates();
    void FillSectionSurfaces();
    void RefreshFields();
    void UpdateControls();
    void SaveJob();
    void ChooseSource(int sections, int templ);
    int Checked(int id) const;
    void SetChecked(int id, int state);
    // A distance field's entry; 0 (value untouched) when refused or empty.
    int ReadDistance(int id, double* value, int station);
    // Reads the field being typed and any still holding a refused entry;
    // false when one is refused.
    bool ReadEntries();
    void StartCoordChanged(int field);
    void StartPointFromName(const CString& name);

    CBtn m_btnEditAlignment, m_btnNewProfile, m_btnNewTemplate, m_btnEditProfile, m_btnEditTemplate, m_btnPick;
    CBtn m_btnSurfaces, m_btnStakeSettings;
    CComboBox m_profiles, m_templates, m_sections, m_surfaces;
    CEditEx m_edits[4];
    AlignmentKV* m_road = nullptr;
    CString m_roadFile;
    CString m_startPoint;
    double m_startNorthing = -99999999.0, m_startEasting = -99999999.0;
    double m_startStation = 0.0, m_length = 0.0;
    int m_boxes[3] = {0, 0, 0};  // sections, template, surface
    int m_hasSections = 0, m_hasTemplates = 0, m_changed = 0;
    std::unique_ptr<CAlignEditor> m_alignEditor;
    std::unique_ptr<CProfileEditor> m_profileEditor;
    std::unique_ptr<CTemplateTool> m_templateTool;
};
