// The job document: defaults, attributes, and its collections created,
// filled, emptied and created again without leaks (the sanitizers check).
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/HeaderElements.h"
#include "model/LXDoc.h"
#include "model/LXFeature.h"
#include "model/Project.h"
#include "model/Roadway.h"
#include "model/Units.h"

namespace {

// The program's document: it starts a job with lowInit and reads the
// switches.
class Job : public LXDoc {
public:
    using LXDoc::lowInit;
    int section(int n) const { return m_writeSection[n - 1]; }
};

// A unit set that counts its destruction.
class CountedImperial : public Imperial {
public:
    explicit CountedImperial(int& deaths) : m_deaths(deaths) {}
    ~CountedImperial() override { ++m_deaths; }

private:
    int& m_deaths;
};

void Fill(Job& job, int& deaths) {
    auto* units = new Units;
    units->setSelectedUnits(new CountedImperial(deaths));
    job.units().AddTail(units);
    auto* project = new Project;
    project->setName(L"Bridge");
    project->Feature().AddTail(new LXFeature(project));
    job.project().SetAt(L"Bridge", project);
    auto* app = new Application;
    app->setName(L"Kestrova");
    job.application().AddTail(app);
    job.roadways().SetAt(L"Main", new Roadways(&job));
}

TEST(LXDoc, NewDocument) {
    Job job;
    EXPECT_EQ(job.getType(), 49);
    EXPECT_EQ(job.getParent(), nullptr);
    EXPECT_TRUE(job.isLoadedCache());
    EXPECT_EQ(job.loadAny(), 0x805 | 0x20);
    EXPECT_FALSE(job.hasCollections());
    const int expected[16] = {1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(job.section(n), expected[n - 1]) << n;

    EXPECT_TRUE(job.hasValue_Version());
    EXPECT_EQ(job.getVersion(), CString(L"1.0"));
    EXPECT_FALSE(job.hasValue_Language());
    EXPECT_EQ(job.getLanguage(), CString(L"English"));
    EXPECT_FALSE(job.hasValue_Date() || job.hasValue_Time() || job.hasValue_ReadOnly() ||
                 job.hasValue_LandXMLId() || job.hasValue_Crc());
    EXPECT_EQ(CaptureXml([&](FStream& out) { job.toXml(out); }), "");
    // Nothing to delete yet.
    job.DeleteInternals();
    EXPECT_FALSE(job.hasCollections());
}

TEST(LXDoc, Attributes) {
    LXDoc job;
    job.setLanguage(L"English");
    EXPECT_TRUE(job.hasValue_Language());
    job.resetValue_Language();
    EXPECT_FALSE(job.hasValue_Language());
    EXPECT_EQ(job.getLanguage(), CString(L"English"));

    job.setDate(L"2026-12-12");
    job.setTime(L"02:30:00");
    job.setReadOnly(false);
    job.setLandXMLId(0);
    job.setCrc(-5);
    EXPECT_TRUE(job.hasValue_ReadOnly());
    EXPECT_TRUE(job.hasValue_LandXMLId());
    EXPECT_EQ(job.getCrc(), -5);
    job.resetValue_Crc();
    job.resetValue_Date();
    EXPECT_FALSE(job.hasValue_Crc());
    EXPECT_EQ(job.getCrc(), -5);
    EXPECT_EQ(job.getDate(), CString(L"2026-12-12"));
    EXPECT_EQ(job.getTime(), CString(L"02:30:00"));
}

TEST(LXDoc, CreatedFilledEmptiedAndReset) {
    int deaths = 0;
    {
        Job job;
        job.lowInit();
        ASSERT_TRUE(job.hasCollections());
        EXPECT_TRUE(job.units().IsEmpty());
        EXPECT_TRUE(job.units().isLoadedCache());
        EXPECT_TRUE(job.project().isLoadedCache());
        EXPECT_TRUE(job.application().isLoadedCache());
        EXPECT_TRUE(job.roadways().isLoadedCache());
        // Both forms designate the same collection.
        const Job& view = job;
        EXPECT_EQ(&view.units(), &job.units());
        EXPECT_EQ(&view.roadways(), &job.roadways());

        Fill(job, deaths);
        EXPECT_EQ(job.units().GetCount(), 1);
        EXPECT_EQ(CaptureXml([&](FStream& out) { job.project().toXml(out); }),
                  "<Project name=\"Bridge\"><Feature></Feature></Project>");

        // A new job: the old collections and their members go.
        job.lowInit();
        EXPECT_EQ(deaths, 1);
        EXPECT_TRUE(job.units().IsEmpty());
        EXPECT_TRUE(job.project().IsEmpty());
        EXPECT_TRUE(job.application().IsEmpty());
        EXPECT_TRUE(job.roadways().IsEmpty());

        Fill(job, deaths);
        job.setDate(L"2026-12-12");
        job.DeleteInternals();
        EXPECT_EQ(deaths, 2);
        EXPECT_FALSE(job.hasCollections());
        EXPECT_EQ(job.getDate(), CString(L"2026-12-12"));  // attributes stay
        EXPECT_EQ(job.section(1), 1);

        // A document used without its collections gets empty ones rather
        // than a null reference.
        EXPECT_TRUE(job.units().IsEmpty());
        Fill(job, deaths);
        // Destroyed without DeleteInternals: the collections still go.
    }
    EXPECT_EQ(deaths, 3);
}

}  // namespace
