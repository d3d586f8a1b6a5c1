// The page that edits a project's eight job texts (crew, instrument, weather,
// notes) and records a change of them as notes in the raw-data log.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CTDSRaw;
class TscStat;

class CPageProjJob : public CXGDialog {
    DECLARE_DYNCREATE(CPageProjJob)
public:
    enum { IDD = 133 };
    // The longest text a job field keeps, in characters.
    static constexpr int kMaxText = 64;

    explicit CPageProjJob(CWnd* parent = nullptr);
    ~CPageProjJob() override;

    // The record's eight job texts into the page; nothing without a record.
    void LoadFrom(const TscStat* record);
    // The page's eight texts into the record; 0 without a record.
    int SaveTo(TscStat* record) const;
    // When any page text differs from the record's, all eight notes go to the
    // log in their fixed order; 1 done (also when nothing changed), 0 without
    // a record or a log.
    int WriteJobNotes(const TscStat* record, CTDSRaw* raw) const;
    // The eight notes WriteJobNotes would write, in order; empty when every
    // text equals the record's (or without a record).
    std::vector<CString> GetJobNotes(const TscStat* record) const;

    // The texts, in the order of the notes.
    CString m_crewMembers;
    CString m_instrumentName;
    CString m_instrumentSN;
    CString m_temperature;
    CString m_pressure;
    CString m_ppm;
    CString m_note1;
    CString m_note2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnFieldKillFocus(UINT id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FitFields();
    // The number field id read whole; refused in it (false) otherwise.
    bool ReadNumberField(int id);

    // Fields for the controls 2630, 2631, 2632, 806, 805, 2629, 2628, 2627.
    CEditEx m_fields[8];
    // Set while the fields are read back, so the length message that takes
    // the focus away does not start another read.
    bool m_exchanging = false;
    bool m_layoutPending = true;
    bool m_fieldsGrown = false;
};
