// The find dialog: looks up stored points by their identifier, description
// or position.
#pragma once

#include "app/mainframe/XGDialog.h"

class CFindDlg : public CXGDialog {
    DECLARE_DYNAMIC(CFindDlg)
public:
    // nIDTemplate: the landscape or the portrait layout.
    explicit CFindDlg(UINT nIDTemplate, CWnd* parent = nullptr);
    ~CFindDlg() override;
    UINT GetTemplateId() const { return m_nTemplate; }
};
