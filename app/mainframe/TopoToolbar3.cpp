#include "app/mainframe/TopoToolbar3.h"

IMPLEMENT_DYNAMIC(CTopoToolbar3, CXGToolbar)

CTopoToolbar3::CTopoToolbar3() = default;

CTopoToolbar3::~CTopoToolbar3() = default;

void CTopoToolbar3::InitBar()
{
    SetInitialized(1);
}
