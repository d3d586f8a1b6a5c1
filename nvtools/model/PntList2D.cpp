/*
 * Turns the element's text into a flat list of doubles, puts that list in order by pairs on
 * request, and writes it back as text. OnEndElement appends to whatever the list already holds,
 * and neither reading nor writing sorts, so toXml gives the values in their current order.
 */
#include "model/PntList2D.h"

#include <cmath>
#include <utility>

#include "core/tformat.h"
#include "model/XmlAttr.h"

PntList2D::PntList2D(Object* parent) : Object(parent) {
    setType(32);
    setLoadFlag(kLoadNDC | kLoadCache);
}

PntList2D::~PntList2D() = default;

void PntList2D::toXml(FStream& out) {
    xmlattr::startTag(out, L"PntList2D");
    out.write(L">");
    for (int i = 0; i < m_values.GetSize(); ++i) {
        if (i > 0) out.write(L" ");
        DoubleObject::streamOut(m_values.GetAt(i), out);
    }
    xmlattr::endTag(out, L"PntList2D");
}

void PntList2D::OnStartElement(const XML_Char**) {}

namespace {
bool isXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
}  // namespace

void PntList2D::OnEndElement(const wchar_t* text) {
    if (!text) return;
    // Tokens are taken whole, however long, so nothing is cut or overrun.
    CString token;
    for (const wchar_t* p = text;; ++p) {
        // The terminator ends a token just as white space does, so the last number is taken before
        // the loop breaks.
        if (*p != L'\0' && !isXmlSpace(*p)) {
            token += *p;
            continue;
        }
        if (!token.IsEmpty()) {
            double value = 0.0;
            if (_stscanf(token, L"%lf", &value) == 1 && std::isfinite(value)) m_values.Add(value);
            token.Empty();
        }
        if (*p == L'\0') break;
    }
}

void PntList2D::Sort() {
    // Whole pairs only: an odd count leaves its last value where it is.
    const int pairedEnd = static_cast<int>(m_values.GetSize()) / 2 * 2;
    if (pairedEnd <= 2) return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 2 < pairedEnd; i += 2) {
            // Strictly greater, so equal keys never swap and the passes come to an end; 30 1 10 2
            // becomes 10 2 30 1.
            if (m_values[i] > m_values[i + 2]) {
                std::swap(m_values[i], m_values[i + 2]);
                std::swap(m_values[i + 1], m_values[i + 3]);
                exchanged = true;
            }
        }
    }
}
