/*
 * Reads Definition elements from XML text, writes them back and unloads them, and walks the faces
 * of a Faces list. An expat-driven reader fills the definition tag by tag, and CaptureXml turns
 * what toXml writes into a string that can be compared. The load flags decide whether a segment is
 * requested and whether the definition counts as loaded, so a test that needs them sets them
 * before reading. Points and faces are made with new and handed to the definition or its
 * collections.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/LXP.h"
#include "model/LXPnts.h"

namespace {

// Reads a Definition element as the job reader does: the definition's own
// attributes through OnStartElement, its points into a new point list, each
// Faces into the faces collection under its name, each F as a face of ids.
class DefinitionReader {
public:
    // Holds a reference, so the definition must outlive the reader.
    explicit DefinitionReader(Definition& def) : m_def(def) {}

    // Parses the whole text in one final call. When expat rejects it the result is false, but
    // whatever was stored before the error stays in the definition.
    bool Read(const std::string& xml) {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, this);
        // Expat takes plain function pointers, so the lambdas capture nothing and get the reader
        // back through the user data pointer.
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char* name, const XML_Char** atts) {
                static_cast<DefinitionReader*>(data)->Start(name, atts);
            },
            [](void* data, const XML_Char* name) { static_cast<DefinitionReader*>(data)->End(name); });
        // Expat may hand over one run of text in several pieces; they are joined here and
        // converted at the end tag.
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
            static_cast<DefinitionReader*>(data)->m_text.append(s, static_cast<size_t>(len));
        });
        const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        return ok;
    }

private:
    void Start(const std::string& name, const XML_Char** atts) {
        // Cleared at each start and end tag, so End sees just the text that stands directly before
        // its closing tag.
        m_text.clear();
        if (name == "Definition") {
            m_def.OnStartElement(atts);
        } else if (name == "Pnts") {
            m_def.setPnts(new LXPnts(&m_def));
        } else if (name == "P") {
            m_point = new LXP();
            CString id;
            if (Object::xmlGetAttr(id, L"id", atts)) m_point->setId(static_cast<std::uint32_t>(std::stoul(id.ToUtf8())));
            m_point->OnStartElement(atts);
        } else if (name == "Faces") {
            // The same key serves as collection key and name, but setName runs only when the
            // attribute was found: a list without a name is filed under a key and stays nameless.
            m_faces = new Faces();
            CString key = L"default";
            if (Object::xmlGetAttr(key, L"name", atts)) m_faces->setName(key);
            m_def.Faces().SetAt(key, m_faces);
        }
    }

    void End(const std::string& name) {
        if (name == "Definition") {
            // Comes after all children are stored, so the definition's end handling can rely on
            // its points and faces being there.
            m_def.OnEndElement();
        } else if (name == "P" && m_point) {
            m_point->OnEndElement(CString::FromUtf8(m_text));
            // A P must stand inside a Pnts, which created the list used here. The key is the id
            // cut to a WORD, so ids have to stay below 65536 to remain distinct.
            m_def.getPnts()->getP().SetAt(static_cast<WORD>(m_point->getId()), m_point);
            m_point = nullptr;
        } else if (name == "F" && m_faces) {
            auto* face = new F();
            size_t pos = 0;
            while (pos < m_text.size()) {
                size_t used = 0;
                face->Add(static_cast<UINT>(std::stoul(m_text.substr(pos), &used)));
                // stoul reports how many characters it used. In "2 4 3 1" the first call uses one,
                // and the loop below moves on to the 4. Skipping blanks after the number also ends
                // the outer loop on a trailing blank, where stoul would throw for want of digits.
                pos += used;
                while (pos < m_text.size() && m_text[pos] == ' ') ++pos;
            }
            // Faces of any length are stored, even those with two ids; leaving short ones out is
            // left to the writing side.
            m_faces->Flist().AddTail(face);
        }
        m_text.clear();
    }

    Definition& m_def;
    // Set between the start and end tag of a P and null otherwise, which keeps a stray end tag
    // from storing a point twice.
    LXP* m_point = nullptr;
    Faces* m_faces = nullptr;
    std::string m_text;
};

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

F* Face(std::initializer_list<UINT> ids) {
    auto* f = new F();
    for (UINT id : ids) f->Add(id);
    return f;
}

// A definition whose 3D segment requests are recorded instead of made.
class ProbeDefinition : public Definition {
public:
    ProbeDefinition() : Definition(nullptr) {}
    // Keeps a copy of the name, so tests can check both how often a segment was requested and
    // under which name.
    void CreateNDCSegment(const wchar_t* name) override { segments.push_back(CString(name)); }
    std::vector<CString> segments;
};

// Good and bad input mixed: "high" is no number and yields no value, while ELEVMIN is read in
// spite of its capitals. The faces are a triangle, a quad, a pair of ids that name no point in the
// list, and another triangle.
const char kSurface[] =
    "<Definition surfType=\"TIN\" area2DSurf=\"1250.5\" elevMax=\"high\" ELEVMIN=\"98.25\">"
    "<Pnts><P id=\"1\">100.0 200.0 10.0</P><P id=\"2\">100.0 210.0 11.0</P>"
    "<P id=\"3\">110.0 205.0 12.0</P><P id=\"4\">110.0 215.0 12.5</P></Pnts>"
    "<Faces name=\"main\"><F>1 2 3</F><F>2 4 3 1</F><F>7 8</F><F>3 4 2</F></Faces>"
    "</Definition>";

TEST(Definition, NewDefinitionHoldsNothingAndIsNeitherShownNorCached) {
    Object surface(nullptr);
    Definition def(&surface);
    EXPECT_EQ(def.getParent(), &surface);
    // PlanFeature and LXFeature return 71 as well, so this number alone does not identify a
    // definition.
    EXPECT_EQ(def.getType(), 71);
    EXPECT_EQ(def.loadAny(), 0x80);
    EXPECT_EQ(def.getPnts(), nullptr);
    EXPECT_TRUE(def.Faces().IsEmpty());
    EXPECT_TRUE(def.Feature().IsEmpty());
    EXPECT_FALSE(def.hasValue_SurfType());
    EXPECT_EQ(Xml(def), "<Definition></Definition>");
}

TEST(Definition, ReadsWhatParsesAndWritesItBackInItsOrder) {
    ProbeDefinition def;
    DefinitionReader reader(def);
    ASSERT_TRUE(reader.Read(kSurface));
    EXPECT_EQ(def.getSurfType(), EnumSurfTypeEnum::TIN);
    EXPECT_DOUBLE_EQ(def.getArea2DSurf(), 1250.5);
    EXPECT_FALSE(def.hasValue_Area3DSurf());
    EXPECT_FALSE(def.hasValue_ElevMax());
    EXPECT_DOUBLE_EQ(def.getElevMin(), 98.25);
    EXPECT_TRUE(def.segments.empty()) << "flags 0x80: no 3D segment";
    EXPECT_FALSE(def.isLoadedCache());
    ASSERT_NE(def.getPnts(), nullptr);
    EXPECT_EQ(def.getPnts()->getP().GetCount(), 4);

    const std::string written = Xml(def);
    // rfind with position 0 can match at the very start or not at all, so a result of 0 means the
    // text begins this way. Numbers carry eight decimals, and the unreadable elevMax is absent.
    EXPECT_EQ(written.rfind("<Definition surfType=\"TIN\" area2DSurf=\"1250.50000000\" elevMin=\"98.25000000\"><Pnts>", 0),
              0u)
        << written;
    EXPECT_NE(written.find("<P id=\"4\">110.00000000 215.00000000 12.50000000</P>"), std::string::npos) << written;
    // The faces follow their points; a face of two ids is none and goes.
    const std::string faces =
        "</Pnts><Faces name=\"main\"><F>1 2 3</F><F>2 4 3 1</F><F>3 4 2</F></Faces></Definition>";
    EXPECT_EQ(written.substr(written.size() - faces.size()), faces) << written;

    // What was written reads back to the same definition.
    Definition again(nullptr);
    DefinitionReader(again).Read(written);
    // The first write may change the text, as 1250.5 becoming 1250.50000000 and the short face
    // going; from then on reading and writing must leave it as it is.
    EXPECT_EQ(Xml(again), written);
}

TEST(Definition, ReadingAsShownAndCachedMakesOneSegmentAndMarksItLoaded) {
    ProbeDefinition def;
    // Has to precede the reading, since the flags are looked at while the element is handled.
    def.setLoadFlag(Object::kLoadNDC | Object::kLoadCache);
    ASSERT_TRUE(DefinitionReader(def).Read(kSurface));
    // One request for the whole definition, however many points and Faces lists it has.
    ASSERT_EQ(def.segments.size(), 1u);
    EXPECT_EQ(def.segments[0], CString(L"definition"));
    EXPECT_TRUE(def.isLoadedCache());
    EXPECT_TRUE(def.isLoadedNDC());
}

TEST(Definition, CacheUnloadDropsThePointsOnlyWhenLoaded) {
    Definition def(nullptr);
    def.setLoadFlag(Object::kLoadCache);
    ASSERT_TRUE(DefinitionReader(def).Read(kSurface));

    Definition notLoaded(nullptr);
    notLoaded.setPnts(new LXPnts(&notLoaded));
    // Setting a point list by hand does not mark the definition as loaded, so unloading leaves the
    // list alone.
    notLoaded.CacheUnload();
    EXPECT_NE(notLoaded.getPnts(), nullptr);
    EXPECT_FALSE(notLoaded.isLoadedCache());

    ASSERT_TRUE(def.isLoadedCache());
    def.CacheUnload();
    EXPECT_EQ(def.getPnts(), nullptr);
    EXPECT_FALSE(def.isLoadedCache());
    // Unloading gives up the points but keeps faces and attributes in memory.
    EXPECT_EQ(def.Faces().GetCount(), 1);
    EXPECT_TRUE(def.hasValue_Area2DSurf());
    def.CacheUnload();  // not loaded any more: nothing happens
    EXPECT_FALSE(def.isLoadedCache());
    // Faces without their points would name points the file lacks.
    EXPECT_EQ(Xml(def), "<Definition surfType=\"TIN\" area2DSurf=\"1250.50000000\" elevMin=\"98.25000000\">"
                        "</Definition>");
}

TEST(Definition, WritesFeaturesAfterThePointsAndFaces) {
    Definition def(nullptr);
    def.setElevMax(120.0);
    def.setPnts(new LXPnts(&def));
    auto* faces = new Faces();
    faces->Flist().AddTail(Face({1, 2, 3}));
    def.Faces().SetAt(L"a", faces);
    auto* feature = new LXFeature(&def);
    feature->setSource(L"survey");
    def.Feature().AddTail(feature);
    // An empty point list is enough for the faces to be written, in contrast to a null one. The
    // collection key "a" is not written, as the list itself has no name.
    EXPECT_EQ(Xml(def), "<Definition elevMax=\"120.00000000\"><Pnts></Pnts><Faces><F>1 2 3</F></Faces>"
                        "<Feature source=\"survey\"></Feature></Definition>");
    def.resetValue_ElevMax();
    // Resetting withdraws the value from hasValue and from the output, yet the number itself stays
    // readable.
    EXPECT_EQ(def.getElevMax(), 120.0);
    EXPECT_EQ(Xml(def).find("elevMax"), std::string::npos);
}

TEST(Faces, WalkDeliversTrianglesAndQuadsAndPassesOverShortFaces) {
    Faces faces;
    EXPECT_EQ(faces.loadAny(), 4);
    EXPECT_EQ(faces.getParent(), nullptr);
    // Starting at -1 shows which outputs a call wrote and which it left alone.
    int a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(faces.GetNextFList(&a, &b, &c, &d), 0) << "no FListStart yet";
    EXPECT_EQ(faces.FListStart(), 0);
    EXPECT_EQ(faces.GetNextFList(&a, &b, &c, &d), 0);

    faces.Flist().AddTail(Face({1, 2, 3}));
    faces.Flist().AddTail(Face({4, 5, 6, 7}));
    faces.Flist().AddTail(Face({8, 9}));
    faces.Flist().AddTail(nullptr);
    faces.Flist().AddTail(Face({}));
    faces.Flist().AddTail(Face({10, 11, 4000000000u}));

    // The result says that there is something to walk; it is not a count, as the list has six
    // entries here.
    ASSERT_EQ(faces.FListStart(), 1);
    ASSERT_EQ(faces.GetNextFList(&a, &b, &c, &d), 1);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{1, 2, 3, -1})) << "d untouched for a triangle";
    ASSERT_EQ(faces.GetNextFList(&a, &b, &c, &d), 1);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{4, 5, 6, 7}));
    // The face of two ids, the null entry and the empty face are passed over;
    // the rest of the surface still comes.
    ASSERT_EQ(faces.GetNextFList(&a, &b, &c, nullptr), 1);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 11);
    // Ids are unsigned but delivered as int, so 4000000000 arrives as 4000000000 - 4294967296 =
    // -294967296.
    EXPECT_EQ(c, static_cast<int>(4000000000u));
    EXPECT_EQ(faces.GetNextFList(&a, &b, &c, &d), 0);
    // A finished walk keeps answering 0 until FListStart is called again.
    EXPECT_EQ(faces.GetNextFList(&a, &b, &c, &d), 0);

    // Starting again walks from the head.
    ASSERT_EQ(faces.FListStart(), 1);
    ASSERT_EQ(faces.GetNextFList(&a, &b, &c, &d), 1);
    EXPECT_EQ(a, 1);
}

TEST(Faces, TextAndStateAttributesHaveAValueByWhatTheyHold) {
    Faces faces;
    faces.setName(L"");
    // An empty name counts as no value here, whereas LXFeature treats an empty code as one.
    EXPECT_FALSE(faces.hasValue_Name());
    faces.setName(L"main");
    faces.setDesc(L"ground");
    EXPECT_TRUE(faces.hasValue_Name());
    faces.resetValue_Desc();
    EXPECT_FALSE(faces.hasValue_Desc());
    EXPECT_EQ(faces.getDesc(), CString(L""));
    faces.setState(EnumStateType::existing);
    EXPECT_TRUE(faces.hasValue_State());
    faces.resetValue_State();
    EXPECT_EQ(faces.getState(), 0);
    // The name is still "main", but a list without faces writes no element at all.
    EXPECT_EQ(Xml(faces), "");
}

}  // namespace
