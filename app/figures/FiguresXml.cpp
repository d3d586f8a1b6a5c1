#include "app/figures/Figures.h"

#include "compute/FeatureControl.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"

void CFigures::WriteFigureXml(FStream& out, const FigInfo* figure)
{
    if (!figure)
        return;
    xmlattr::startTag(out, L"Chain");
    xmlattr::text(out, L"name", GetFigureLabel(figure));
    if (!figure->name.IsEmpty())
        xmlattr::text(out, L"desc", figure->name);
    xmlattr::text(out, L"code", figure->fc ? figure->fc->code : CString());
    const bool excluded = figure->fc && figure->fc->slot4 != 0;
    xmlattr::word<EnumDTMAttributeType>(
        out, L"DTMAttribute", excluded ? EnumDTMAttributeType::donotinclude : EnumDTMAttributeType::spotandbreak);
    out.write(L">");
    // A figure's chain is bounded by the table's node numbers; the guard
    // only keeps a damaged (cyclic) chain from writing forever.
    int left = 1 << 16;
    for (const SegmentPnt* node = figure->first; node && left > 0; node = node->next, --left) {
        out.write(xmlEscape(node->pnt.idTxt).GetString());
        out.write(L" ");
    }
    xmlattr::endTag(out, L"Chain");
}
