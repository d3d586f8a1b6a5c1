// Chains (point-name lists) and irregular lines.
#include <memory>
#include <string>

#include <expat.h>
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/Chain.h"
#include "model/EnumTypes.h"
#include "model/IrregularLine.h"
#include "model/PointType.h"

namespace {

// The length an element reports while none has been set; setting a length to this number counts as
// leaving it unset.
constexpr double kUnset = -99999999.0;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// Reads a chain as the job reader does: the start tag's attributes, then the
// blank-separated names of the element text.
void ReadChain(Chain& chain, const std::string& xml) {
    // Expat hands its callbacks a single user pointer, so the chain and the text gathered so far
    // travel together in one struct.
    struct State {
        Chain* chain;
        std::string text;
    } state{&chain, {}};
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    // The handlers are lambdas without captures, which convert to the plain function pointers
    // expat takes; everything they need comes through the user pointer.
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** atts) { static_cast<State*>(data)->chain->OnStartElement(atts); },
        [](void* data, const XML_Char*) {
            auto* s = static_cast<State*>(data);
            std::string name;
            // The added blank ends the last name, so "101 102" yields both names and not just the
            // first. A run of blanks gives no empty name, because a name is stored only once it
            // has characters.
            for (char ch : s->text + " ") {
                if (ch != ' ') {
                    name += ch;
                } else if (!name.empty()) {
                    s->chain->getList().AddTail(CString::FromUtf8(name));
                    name.clear();
                }
            }
        });
    // Expat may deliver one element's text in several pieces, none of them null-terminated. The
    // pieces are therefore joined by length and split into names only at the end tag; splitting
    // here could cut a name in two.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        static_cast<State*>(data)->text.append(s, static_cast<size_t>(len));
    });
    ASSERT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK);
    XML_ParserFree(parser);
}

TEST(Chain, WritesItsNamesAndReadsThemBack) {
    Chain chain(nullptr);
    EXPECT_EQ(chain.getType(), 12);
    EXPECT_EQ(Xml(chain), "<Chain></Chain>");
    EXPECT_EQ(chain.getLength(), kUnset);  // the program's subclass measures chains
    for (const wchar_t* name : {L"101", L"102", L"103"}) chain.getList().AddTail(name);
    chain.setRole(EnumSurveyRoleType::measured);
    chain.setTimeStamp(L"t");
    chain.setDTMAttribute(EnumDTMAttributeType::spotandbreak);
    chain.setPointGeometry(EnumPointGeometryType::curve);
    chain.setState(EnumStateType::existing);
    chain.setCode(L"EP");
    chain.setDesc(L"edge");
    chain.setName(L"CH1");
    chain.setStaStart(100);  // not written
    // The writer has its own attribute order: role was set first but comes last. A blank follows
    // each name, the last included.
    const std::string all = "<Chain name=\"CH1\" desc=\"edge\" code=\"EP\" state=\"existing\" pointGeometry=\"curve\" "
                            "DTMAttribute=\"spotandbreak\" timeStamp=\"t\" role=\"measured\">101 102 103 </Chain>";
    EXPECT_EQ(Xml(chain), all);

    Chain read(nullptr);
    ReadChain(read, all);
    // Comparing the rewritten text checks all attributes and names at once, and also that the
    // start station stayed out.
    EXPECT_EQ(Xml(read), all);
}

TEST(Chain, AnUnknownWordIsSkipped) {
    Chain chain(nullptr);
    // Enumeration words match by exact case, so "Existing" is not "existing". A word that does not
    // match leaves only its own attribute unset; the attributes after it are still read.
    ReadChain(chain, "<Chain role=\"surveyed\" state=\"Existing\" name=\"A\" pointGeometry=\"point\">1</Chain>");
    EXPECT_FALSE(chain.hasValue_Role());
    EXPECT_FALSE(chain.hasValue_State());
    EXPECT_TRUE(chain.hasValue_Name());
    EXPECT_EQ(chain.getPointGeometry(), EnumPointGeometryType::point);
}

TEST(Chain, CopyTakesNamesAndSomeAttributes) {
    Object parent(nullptr);
    auto other = std::make_unique<Chain>(&parent);
    other->setDesc(L"theirs");
    other->setState(EnumStateType::proposed);
    other->setTimeStamp(L"t2");
    other->setName(L"N");
    other->setRole(EnumSurveyRoleType::calculated);
    other->getList().AddTail(L"7");

    Chain chain(nullptr);
    chain.setDesc(L"mine");
    chain.getList().AddTail(L"1");
    chain.getList().AddTail(L"2");
    // Parent, name, role and the point names come from the other chain. Description, state and
    // time stamp do not: the description stays "mine" and the other two stay unset.
    chain.Copy(other.get());
    EXPECT_EQ(chain.getParent(), &parent);
    EXPECT_EQ(std::wstring(chain.getDesc()), L"mine");
    EXPECT_FALSE(chain.hasValue_State());
    EXPECT_FALSE(chain.hasValue_TimeStamp());
    EXPECT_TRUE(chain.hasValue_Name());
    EXPECT_EQ(chain.getRole(), EnumSurveyRoleType::calculated);
    // The names are replaced, not appended: "1" and "2" are gone and only "7" is left.
    ASSERT_EQ(chain.getList().GetCount(), 1);
    EXPECT_EQ(std::wstring(chain.getList().GetHead()), L"7");

    // An empty list replaces the names too.
    Chain empty(nullptr);
    chain.Copy(&empty);
    EXPECT_TRUE(chain.getList().IsEmpty());
}

TEST(IrregularLine, ValuesAndFlags) {
    IrregularLine line;
    EXPECT_EQ(line.getType(), 71);
    EXPECT_FALSE(line.hasValue_Length());
    // Zero is no state, so passing it leaves the value unset.
    line.setState(0);
    EXPECT_FALSE(line.hasValue_State());
    line.setState(EnumStateType::existing);
    EXPECT_TRUE(line.hasValue_State());
    line.setLength(kUnset);
    EXPECT_FALSE(line.hasValue_Length());
    // Zero is a real length; only the unset number means that there is none.
    line.setLength(0.0);
    EXPECT_TRUE(line.hasValue_Length());
    line.setName(L"");
    EXPECT_FALSE(line.hasValue_Name());
    line.setName(L"IL");
    EXPECT_TRUE(line.hasValue_Name());
    // Resetting the name also empties its text, not just its flag.
    line.resetValue_Name();
    EXPECT_TRUE(line.getName().IsEmpty());

    // The points are not owned: a copy shares them, deleting either line
    // leaves them alone.
    Start start;
    line.setStart(&start);
    {
        // The inner scope destroys the copy before the start point is looked at again.
        IrregularLine copy(line);
        EXPECT_EQ(copy.getStart(), &start);
        EXPECT_EQ(copy.getState(), EnumStateType::existing);
    }
    EXPECT_EQ(line.getStart(), &start);

    // The load flags are set before the end tag because they hold what is loaded there. Both
    // loaded marks follow, the element text plays no part, and the line stays invisible.
    line.setLoadFlag(Object::kLoadNDC | Object::kLoadCache);
    line.OnEndElement(L"ignored");
    EXPECT_TRUE(line.isLoadedNDC());
    EXPECT_TRUE(line.isLoadedCache());
    EXPECT_EQ(line.isVisible(), 0);
    IrregularLine quiet;
    quiet.setLoadFlag(0);
    quiet.OnEndElement(nullptr);
    EXPECT_EQ(quiet.loadAny(), 0);
}

}  // namespace
