// The open project: the document of the single-document template, empty
// until the start-up project manager opens or creates a project.
#pragma once

#include "framework/CDocument.h"

class CKestrovaDoc : public CDocument {
    DECLARE_DYNCREATE(CKestrovaDoc)
public:
    CKestrovaDoc();
    ~CKestrovaDoc() override;

protected:
    DECLARE_MESSAGE_MAP()
};
