#include "app/cogo/AreaCalcDlg.h"

#include "ui/CKVBaseApp.h"

IMPLEMENT_DYNAMIC(CAreaCalcDlg, CXGDialog)

namespace {
constexpr UINT kTemplateLandscape = 2697;
constexpr UINT kTemplatePortrait = 2695;
}  // namespace

CAreaCalcDlg::CAreaCalcDlg(CWnd* parent)
    : CXGDialog(KVGetApp()->IsLandscape() == 1 ? kTemplateLandscape : kTemplatePortrait, parent)
{
}

CAreaCalcDlg::~CAreaCalcDlg() = default;
