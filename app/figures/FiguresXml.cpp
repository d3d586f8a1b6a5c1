// The figures as "Chain" elements of the LandXML job file.
#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "framework/CWinApp.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"
#include "ui/CLoadStr.h"

namespace {

const wchar_t* const kChain = L"Chain";
constexpr UINT IDS_NO_DESCRIPTION = 22087;
constexpr UINT IDS_DESCRIPTION_MARK = 22088;
constexpr int kMaxNodes = 1000000;

// Attribute values are escaped: a name typed as "A&B" or with quotation
// marks would otherwise make the whole job file unreadable.
void attribute(FStream& out, const wchar_t* name, const CString& value)
{
    out.write(L" ");
    out.write(name);
    out.write(L"=\"");
    out.write(xmlEscape(value).GetString());
    out.write(L"\"");
}

}  // namespace

void CFigures::WriteChain(FStream& stream, const FigInfo* figure) const
{
    if (!figure)
        return;
    const CString noDesc = CLoadStr(IDS_NO_DESCRIPTION);
    const CString descMark = CLoadStr(IDS_DESCRIPTION_MARK);
    CString name, desc, code;
    int dtm = 12;
    if (const FeatureControl* e = figure->fc) {
        code = e->code.IsEmpty() ? e->description : e->code;
        if (code == noDesc || code == descMark)
            code = L"NODESC";
        if (!e->code.IsEmpty()) {
            name.Format(L"%s%d", code.GetString(), static_cast<int>(figure->grp));
            desc = figure->name;
        } else {
            name.Format(L"%s%d ", code.GetString(), static_cast<int>(figure->grp));
            if (figure->name.CompareNoCase(e->description) != 0)
                desc = figure->name;
        }
        if (desc == descMark)
            desc = L"NODESC";
        dtm = e->slot4 != 0 ? 11 : 12;
    } else {
        name.Format(L"\"\":%d %s", static_cast<int>(figure->grp), figure->name.GetString());
    }
    stream.write(L"<");
    stream.write(kChain);
    attribute(stream, L"name", name);
    if (!desc.IsEmpty())
        attribute(stream, L"desc", desc);
    attribute(stream, L"code", code);
    attribute(stream, L"DTMAttribute", CString(dtm == 11 ? L"feature" : L"ground"));
    stream.write(L">");
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    const bool prefix = app && app->m_prefixCode;
    int guard = 0;
    for (const SegmentPnt* node = figure->first; node && guard < kMaxNodes; node = node->next, ++guard) {
        CString reference = node->pnt.GetIdTxt();
        if (prefix) {
            CgPointKV* point = m_pointStore ? m_pointStore->FindPoint(reference) : nullptr;
            CString pointCode = point && point->hasValue_Code() ? point->getCode() : CString();
            if (pointCode.IsEmpty() || pointCode == noDesc || pointCode == descMark)
                pointCode = L"NODESC";
            reference = pointCode + reference;
        }
        stream.write(xmlEscape(reference).GetString());
        if (node->next)
            stream.write(L" ");
    }
    stream.write(L"</");
    stream.write(kChain);
    stream.write(L">");
}
