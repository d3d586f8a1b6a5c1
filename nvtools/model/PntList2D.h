// A LandXML list of two-dimensional points held as a flat array of doubles
// read in pairs (offset and elevation in a cross-section, station and
// elevation in a profile; job units).
#pragma once

#include <expat.h>

#include "core/CArray.h"
#include "model/Object.h"

// The pairs of a PntList2D: pair k at indexes 2k and 2k + 1. Access by an
// index outside the array raises the framework's invalid-argument error.
class Pnt2DCollection : public CArray<double, double> {};

class PntList2D : public Object {
public:
    // Element type 32; cached and shown in 3D; an empty array.
    explicit PntList2D(Object* parent);
    PntList2D(const PntList2D&) = delete;
    PntList2D& operator=(const PntList2D&) = delete;
    ~PntList2D() override;

    // "<PntList2D>", the values in order separated by single blanks
    // ("%.8lf"), end tag.
    void toXml(FStream& out) override;

    // The element has no attributes: nothing is read.
    virtual void OnStartElement(const XML_Char** atts);
    // Appends every token of the element text that reads as a finite number
    // ("%lf"). Any XML white space (blank, tab, line feed, carriage return)
    // separates tokens, so values on later lines are kept; a token that does
    // not read adds nothing.
    virtual void OnEndElement(const wchar_t* text);

    // Orders the pairs by their first coordinate, ascending; pairs with equal
    // first coordinates keep their order. An unpaired last value stays last.
    void Sort();

    Pnt2DCollection& getCollection() { return m_values; }
    const Pnt2DCollection& getCollection() const { return m_values; }

private:
    Pnt2DCollection m_values;
};
