// What the road dialogs share: the application, the screen scale, the
// survey utility, and the two-column value grid of the element editors.
#pragma once

#include <functional>

#include "core/CString.h"
#include "framework/CDC.h"

class CGridCtrl;
class CKestrovaApp;
class CSurveyUtility;

namespace roads {

// Background of a value the editor computes and the user cannot type.
constexpr COLORREF kReadOnly = RGB(230, 230, 230);

CKestrovaApp* app_object();
// Design pixels to screen pixels.
int sx(int v);
int sy(int v);
CSurveyUtility* utility();

// Labels from firstLabel on in column 0 and the values in column 1; rows
// after lastEditable are read-only. The value column fills the grid.
void FillValueGrid(CGridCtrl& grid, int rows, UINT firstLabel, int lastEditable,
                   const std::function<CString(int)>& value);

}  // namespace roads
