#include "app/core/KestrovaDoc.h"

IMPLEMENT_DYNCREATE(CKestrovaDoc, CDocument)

BEGIN_MESSAGE_MAP(CKestrovaDoc, CDocument)
END_MESSAGE_MAP()

CKestrovaDoc::CKestrovaDoc() = default;

CKestrovaDoc::~CKestrovaDoc() = default;
