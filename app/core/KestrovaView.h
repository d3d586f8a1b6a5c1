// The project view: the map of the open project inside the main window.
#pragma once

#include "framework/CDocument.h"

class CKestrovaDoc;

class CKestrovaView : public CView {
    DECLARE_DYNCREATE(CKestrovaView)
public:
    CKestrovaView();
    ~CKestrovaView() override;

    CKestrovaDoc* GetDocument() const;
    void OnDraw(CDC* pDC) override;

protected:
    DECLARE_MESSAGE_MAP()
};
