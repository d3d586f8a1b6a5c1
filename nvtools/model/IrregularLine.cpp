/*
 * Turns the element's load flags into loaded marks once it has been read.
 */
#include "model/IrregularLine.h"

IrregularLine::IrregularLine() : Object(nullptr) {}

IrregularLine::~IrregularLine() = default;

void IrregularLine::OnEndElement(const wchar_t*) {
    if (loadCache()) setCache();
    if (loadNDC()) setNDC();
}
