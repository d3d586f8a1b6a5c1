// The rotate, translate and scale page: moves a set of stored points as one.
#pragma once

#include <vector>

#include "core/CString.h"

#include "app/mainframe/XGDialog.h"

class CPageRotTrans : public CXGDialog {
    DECLARE_DYNAMIC(CPageRotTrans)
public:
    // nIDTemplate: the landscape or the portrait layout.
    explicit CPageRotTrans(UINT nIDTemplate, CWnd* parent = nullptr);
    ~CPageRotTrans() override;
    UINT GetTemplateId() const { return m_nTemplate; }
    // The points rotate/translate/scale works on; null: none chosen yet (the
    // surveyor picks them in the page).
    void SetPointList(const std::vector<CString>* points);
    const std::vector<CString>& GetPointList() const { return m_points; }

private:
    std::vector<CString> m_points;
};
