#include "app/core/KestrovaView.h"

#include "app/core/KestrovaDoc.h"

IMPLEMENT_DYNCREATE(CKestrovaView, CView)

BEGIN_MESSAGE_MAP(CKestrovaView, CView)
END_MESSAGE_MAP()

CKestrovaView::CKestrovaView() = default;

CKestrovaView::~CKestrovaView() = default;

CKestrovaDoc* CKestrovaView::GetDocument() const { return dynamic_cast<CKestrovaDoc*>(CView::GetDocument()); }

// The map is drawn by the graphics system onto the window; the view's own
// painting leaves the background the frame gave it.
void CKestrovaView::OnDraw(CDC*) {}
