// What the pages of the GNSS profile share: each edits the active profile of
// the GNSS manager's profile set in place, committing a field when it loses
// the focus and a choice when it is made, and redraws from the profile.
// Closing a page in any way keeps what was committed; the caller validates
// and saves.
#pragma once

#include <vector>
#include <utility>

#include "app/core/EntryRefusal.h"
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
    // A number as a page reads it from a text that is no field of the page
    // (an option tree's entry): whole, a unit sign shown with the value
    // (unit) allowed after it; message gets what to tell when it does not.
    static bool ReadShownNumber(const CString& text, const wchar_t* unit, double* value,
                                const kv::entry::NumberRules& rules, CString* message);
    static bool ReadShownWhole(const CString& text, const wchar_t* unit, int* value,
                               const kv::entry::NumberRules& rules, CString* message);
    // A length typed in the job's unit into metres; false (message given)
    // when it does not read.
    static bool DistanceValue(const CString& text, double* metres, CString* message);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Control id to profile, after the surveyor left a field or made a
    // choice; the page is redrawn afterwards.
    virtual void Commit(int id) = 0;

    // Text of an edit field.
    CString Text(int id) const;
    // The number typed in field id, read as ReadShownNumber reads it (unit:
    // "°", "s"); a text that does not
    // read ("2,5", "5x") is refused in its field through the shared entry
    // refusal: false, value left alone, and the page does not write over it.
    bool ReadNumber(int id, double* value, const kv::entry::NumberRules& rules = {}, const wchar_t* unit = nullptr);
    bool ReadWhole(int id, int* value, const kv::entry::NumberRules& rules = {}, const wchar_t* unit = nullptr);
    // A length typed in field id into metres, refused as above; an empty
    // field leaves it alone.
    bool ReadDistance(int id, double* metres);

    // Focuses the field with its whole text selected and in view.
    void FocusAll(int id);
    void SetText(int id, const CString& text);
    void SetNumber(int id, const wchar_t* format, double value);
    // A length shown in the job's unit from metres.
    void SetDistance(int id, double metres);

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
