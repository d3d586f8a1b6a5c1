#include "app/figures/ParcelsDlg.h"

CParcelsDlg::CParcelsDlg(CWnd* parent) : CXGDialog(IDD_PARCELS, parent) {}

CParcelsDlg::~CParcelsDlg() = default;
