// The rotate, translate and scale page: moves a set of stored points as one.
#pragma once

#include "app/mainframe/XGDialog.h"

class CPageRotTrans : public CXGDialog {
    DECLARE_DYNAMIC(CPageRotTrans)
public:
    // nIDTemplate: the landscape or the portrait layout.
    explicit CPageRotTrans(UINT nIDTemplate, CWnd* parent = nullptr);
    ~CPageRotTrans() override;
    UINT GetTemplateId() const { return m_nTemplate; }
};
