// The surface volume dialog: cut and fill between a surface and a second surface or an elevation.
#pragma once

#include "app/mainframe/XGDialog.h"

class CSurfaceVolumeDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSurfaceVolumeDlg)
public:
    explicit CSurfaceVolumeDlg(CWnd* parent = nullptr);
    ~CSurfaceVolumeDlg() override;
};
