// The triangle solver: the missing sides and angles of a triangle from three known parts.
#pragma once

#include "app/mainframe/XGDialog.h"

class CTriangleDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTriangleDlg)
public:
    explicit CTriangleDlg(CWnd* parent = nullptr);
    ~CTriangleDlg() override;
};
