// What the pages of the GNSS profile share: each edits the active profile of
// the GNSS manager's profile set in place, committing a field when it loses
// the focus and a choice when it is made, and redraws from the profile.
// Closing a page in any way keeps what was committed; the caller validates
// and saves.
#pragma once

#include <vector>
#include <utility>

#include "app/gnss/GPSConfig.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CPageGPSCfg : public CXGDialog {
    DECLARE_DYNAMIC(CPageGPSCfg)
public:
    // layout: the dialog base's button layout (5 OK only, 1 OK and Cancel).
    CPageGPSCfg(UINT idd, UINT titleId, const wchar_t* helpPage, int layout, CGPSConfig* config, CWnd* parent);
    ~CPageGPSCfg() override;

    CGPSConfig* GetConfig() const { return m_pConfig; }
    structProfileG2& Profile() const { return m_pConfig->GetActiveProfile(); }
    // Profile to controls.
    virtual void Refresh() = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Control id to profile, after the surveyor left a field or made a
    // choice; the page is redrawn afterwards.
    virtual void Commit(int id) = 0;

    // Text of an edit field, and a plain number typed in it.
    CString Text(int id) const;
    double Number(int id) const;
    // The number of a field read from only its "0123456789.-+" characters
    // (a unit sign or a comma typed with it does not count).
    double FilteredNumber(int id) const;
    // Focuses the field with its whole text selected and in view.
    void FocusAll(int id);
    void SetText(int id, const CString& text);
    void SetNumber(int id, const wchar_t* format, double value);
    // A length typed in the job's unit, in metres; shown back the same way.
    double Distance(int id) const;
    void SetDistance(int id, double metres);
    static double DistanceValue(const CString& text);
    static CString DistanceText(double metres);
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    // Empties the box and fills it with (text, item data) pairs, then selects
    // value exactly (a single item is always selected).
    static void Fill(CComboEx& combo, const std::vector<std::pair<CString, int>>& items, int value);
    static void Select(CComboEx& combo, int value) { combo.SelectNearestData(value, 1); }

private:
    CGPSConfig* m_pConfig;
    UINT m_titleId;
    const wchar_t* m_helpPage;
    int m_layout;
    int m_refreshing = 0;
};
