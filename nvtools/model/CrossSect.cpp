#include "model/CrossSect.h"

#include "core/tformat.h"

namespace {

// A number attribute counts only when its text reads as exactly one number.
template <class SETTER>
void readReal(CrossSect& sect, const wchar_t* name, const XML_Char** atts, SETTER setter) {
    CString text;
    if (!Object::xmlGetAttr(text, name, atts)) return;
    double value = 0.0;
    if (_stscanf(text, L"%lf", &value) == 1) (sect.*setter)(value);
}

}  // namespace

CrossSect::CrossSect(Object* parent) : Object(parent) {
    setType(45);
    setLoadFlag(kLoadCache);
}

CrossSect::~CrossSect() = default;

void CrossSect::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    readReal(*this, L"sta", atts, &CrossSect::setSta);
    readReal(*this, L"angleSkew", atts, &CrossSect::setAngleSkew);
    readReal(*this, L"areaCut", atts, &CrossSect::setAreaCut);
    readReal(*this, L"areaFill", atts, &CrossSect::setAreaFill);
    readReal(*this, L"centroidCut", atts, &CrossSect::setCentroidCut);
    readReal(*this, L"centroidFill", atts, &CrossSect::setCentroidFill);
    readReal(*this, L"volumeCut", atts, &CrossSect::setVolumeCut);
    readReal(*this, L"volumeFill", atts, &CrossSect::setVolumeFill);
    if (loadNDC() && getNDCkey() == 0) {
        CString segment;
        segment.Format(L"%.6lf", getSta());
        CreateNDCSegment(segment);
    }
}
