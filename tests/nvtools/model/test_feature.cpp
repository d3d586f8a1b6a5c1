/*
 * Checks that a Feature element writes its code and source only while they are set, in a fixed
 * order and escaped as UTF-8. The last test sends the written text through expat and compares the
 * result with the texts that were set, so the escaping is judged by a parser and not just by
 * expected strings.
 */
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/LXFeature.h"

namespace {

std::string Written(LXFeature& f) {
    return CaptureXml([&](FStream& out) { f.toXml(out); });
}

TEST(LXFeature, NewFeature) {
    Object owner(nullptr);
    LXFeature f(&owner);
    EXPECT_EQ(f.getParent(), &owner);
    EXPECT_EQ(f.getType(), 71);
    EXPECT_FALSE(f.hasValue_Code());
    EXPECT_FALSE(f.hasValue_Source());
    EXPECT_EQ(Written(f), "<Feature></Feature>");
}

TEST(LXFeature, AttributesOnlyWhenSetCodeBeforeSource) {
    LXFeature f(nullptr);
    f.setSource(L"GPS rover");
    f.setCode(L"EP");
    EXPECT_EQ(Written(f), "<Feature code=\"EP\" source=\"GPS rover\"></Feature>");

    // An empty text set is a value; a reset one is not, though it is kept.
    f.setCode(L"");
    EXPECT_TRUE(f.hasValue_Code());
    f.resetValue_Source();
    EXPECT_EQ(f.getSource(), CString(L"GPS rover"));
    EXPECT_EQ(Written(f), "<Feature code=\"\"></Feature>");
    f.resetValue_Code();
    EXPECT_EQ(Written(f), "<Feature></Feature>");
}

TEST(LXFeature, TextsAreEscapedAndUtf8) {
    LXFeature f(nullptr);
    f.setCode(L"R&D <\"1\">");
    // Characters beyond ASCII are written as UTF-8 bytes, not as references: U+00E9 becomes the
    // two bytes C3 A9.
    f.setSource(L"Ing\u00e9nieur's 45\u00b0");
    EXPECT_EQ(Written(f),
              "<Feature code=\"R&amp;D &lt;&quot;1&quot;&gt;\" source=\"Ing\xc3\xa9nieur&apos;s 45\xc2\xb0\">"
              "</Feature>");
}

TEST(LXFeature, DeletedThroughItsBase) {
    Object* f = new LXFeature(nullptr);
    static_cast<LXFeature*>(f)->setCode(L"a long enough code text to need its own storage");
    delete f;  // the sanitizer would report the texts if the destructor were not virtual
}

}  // namespace

namespace {

// Reads the written element back with the job reader's parser.
struct ReadBack {
    int elements = 0;
    CString name, code, source;
    // Kept apart from the texts, because an empty attribute and an absent one both leave an empty
    // string.
    bool hasCode = false, hasSource = false;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* r = static_cast<ReadBack*>(data);
    ++r->elements;
    r->name = CString::FromUtf8(name);
    r->hasCode = Object::xmlGetAttr(r->code, L"code", atts) == 1;
    r->hasSource = Object::xmlGetAttr(r->source, L"source", atts) == 1;
}

TEST(LXFeature, WrittenTextsReadBackUnchanged) {
    // A parser turns a raw tab or line break inside an attribute into a blank, so these survive
    // only if written as character references. "&amp;" must have its own ampersand escaped, and
    // the last character needs four bytes in UTF-8.
    const CString texts[] = {
        L"",
        L"plain",
        L"a & b < c > d \" e ' f",
        L"tab\there\nnew line\r",
        L"&amp; stays literal",
        L"Stra\u00dfe 12\u00b0 \u0394h \U0001F4CD",
    };
    for (const CString& t : texts) {
        LXFeature f(nullptr);
        f.setCode(t);
        // The added mark makes the source differ from the code, so mixing up the two would show;
        // it also keeps the source from being empty.
        f.setSource(t + L"!");
        std::string xml = Written(f);
        ReadBack r;
        XML_Parser p = XML_ParserCreate("UTF-8");
        XML_SetUserData(p, &r);
        XML_SetStartElementHandler(p, OnStart);
        // The final 1 marks the text as complete, so an element left open fails here too.
        ASSERT_EQ(XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK)
            << XML_ErrorString(XML_GetErrorCode(p)) << " in " << xml;
        XML_ParserFree(p);
        EXPECT_EQ(r.elements, 1);
        EXPECT_EQ(r.name, CString(L"Feature"));
        EXPECT_TRUE(r.hasCode);
        EXPECT_TRUE(r.hasSource);
        EXPECT_EQ(r.code, t) << xml;
        EXPECT_EQ(r.source, t + L"!") << xml;
    }
}

}  // namespace
