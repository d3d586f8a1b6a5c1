// The Project element: attributes with their own flags, XML output with its
// features, and deep copies.
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/Project.h"

namespace {

std::string Written(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

TEST(Project, NewProjectWritesOnlyItsTags) {
    Project p;
    EXPECT_EQ(p.getType(), 71);
    EXPECT_EQ(p.loadAny(), 0x805);
    EXPECT_EQ(p.getParent(), nullptr);
    EXPECT_TRUE(p.Feature().IsEmpty());
    EXPECT_FALSE(p.hasValue_Name() || p.hasValue_Desc() || p.hasValue_State() || p.hasValue_Dir());
    EXPECT_EQ(Written(p), "<Project></Project>");
}

TEST(Project, AttributesAndFeatures) {
    Project p;
    p.setState(EnumStateType::existing);
    p.setDesc(L"Bridge <north> & approach");
    // Unlike a new Start point, a new project given an empty name has a value and writes name="".
    p.setName(L"");
    // The folder can be read back but is missing from the expected XML, as it is not part of the
    // job file.
    p.setDir(L"/data/jobs/bridge");
    // Made with new and handed to the project's list, after which the project deletes it. Deleting
    // it here as well would free it twice.
    auto* f = new LXFeature(&p);
    f->setCode(L"EP");
    p.Feature().AddTail(f);
    EXPECT_EQ(Written(p),
              "<Project name=\"\" desc=\"Bridge &lt;north&gt; &amp; approach\" state=\"existing\">"
              "<Feature code=\"EP\"></Feature></Project>");

    // A reset value stays readable but is no longer written; the folder never
    // is.
    p.setName(L"Bridge");
    p.resetValue_Name();
    EXPECT_EQ(p.getName(), CString(L"Bridge"));
    p.resetValue_Desc();
    // The state null is a value in its own right and is written as a word. It does not mean that
    // the attribute is absent.
    p.setState(EnumStateType::null);
    EXPECT_EQ(Written(p), "<Project state=\"null\"><Feature code=\"EP\"></Feature></Project>");
    EXPECT_TRUE(p.hasValue_Dir());
    p.resetValue_Dir();
    EXPECT_EQ(p.getDir(), CString(L"/data/jobs/bridge"));
}

TEST(Project, CopiesAreDeep) {
    Project a;
    a.setName(L"A");
    a.setDir(L"/a");
    a.Feature().AddTail(new LXFeature(&a));
    Project b;
    b.setDesc(L"old");
    // The target starts with two features and a desc, so the assignment has to remove old content
    // and not just add to it.
    b.Feature().AddTail(new LXFeature(&b));
    b.Feature().AddTail(new LXFeature(&b));
    b = a;
    EXPECT_EQ(b.getName(), CString(L"A"));
    EXPECT_TRUE(b.hasValue_Name());
    EXPECT_FALSE(b.hasValue_Desc());
    EXPECT_EQ(b.getDesc(), CString());
    EXPECT_EQ(b.getDir(), CString(L"/a"));
    ASSERT_EQ(b.Feature().GetCount(), 1);
    // The feature must be a new object whose parent is b. A shared pointer would be deleted by
    // both projects, and the old parent would tie it to a.
    EXPECT_NE(b.Feature().GetHead(), a.Feature().GetHead());
    EXPECT_EQ(b.Feature().GetHead()->getParent(), &b);

    // The copy constructor has to duplicate the features just as the assignment does.
    Project c(a);
    EXPECT_EQ(Written(c), Written(a));
    EXPECT_NE(c.Feature().GetHead(), a.Feature().GetHead());
    // Each deletes its own features once (the sanitizers check).
}

}  // namespace
