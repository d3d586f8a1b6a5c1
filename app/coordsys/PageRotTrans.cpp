#include "app/coordsys/PageRotTrans.h"

IMPLEMENT_DYNAMIC(CPageRotTrans, CXGDialog)

CPageRotTrans::CPageRotTrans(UINT nIDTemplate, CWnd* parent) : CXGDialog(nIDTemplate, parent) {}

CPageRotTrans::~CPageRotTrans() = default;

void CPageRotTrans::SetPointList(const std::vector<CString>* points)
{
    if (points)
        m_points = *points;
    else
        m_points.clear();
}
