// Reading the name, description and state attributes that the design
// elements' start tags share.
#pragma once

#include <expat.h>

#include "model/EnumTypes.h"
#include "model/XmlAttrRead.h"

// ELEMENT has setName, setDesc and setState. A state word that is not known
// leaves the state unset.
template <class ELEMENT>
void ReadNameDescState(ELEMENT& element, const XML_Char** atts)
{
    CString text;
    if (xmlread::text(atts, L"name", text))
        element.setName(text);
    if (xmlread::text(atts, L"desc", text))
        element.setDesc(text);
    if (xmlread::text(atts, L"state", text)) {
        const int state = EnumStateType::parseString(text);
        if (state >= 0)
            element.setState(state);
    }
}
