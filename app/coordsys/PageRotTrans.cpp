#include "app/coordsys/PageRotTrans.h"

IMPLEMENT_DYNAMIC(CPageRotTrans, CXGDialog)

CPageRotTrans::CPageRotTrans(UINT nIDTemplate, CWnd* parent) : CXGDialog(nIDTemplate, parent) {}

CPageRotTrans::~CPageRotTrans() = default;
