#include "app/roads/SurfaceVolumeDlg.h"

IMPLEMENT_DYNAMIC(CSurfaceVolumeDlg, CXGDialog)

CSurfaceVolumeDlg::CSurfaceVolumeDlg(CWnd* parent) : CXGDialog(2849, parent) {}

CSurfaceVolumeDlg::~CSurfaceVolumeDlg() = default;
