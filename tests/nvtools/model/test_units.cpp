// The job's units: the two unit sets' attributes, their XML both ways, the
// linear unit queries and the ownership of the selected set.
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/Units.h"
#include "ui/CLoadStr.h"

namespace {

std::string Written(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// A unit set that counts its destruction.
class CountedMetric : public Metric {
public:
    // Keeps a reference to the counter, so the counter must be declared before the Units object
    // that will own this set.
    explicit CountedMetric(int& deaths) : m_deaths(deaths) {}
    // Units holds its set through a base pointer, so this count also depends on the base
    // destructor being virtual.
    ~CountedMetric() override { ++m_deaths; }

private:
    int& m_deaths;
};

TEST(Units, NewElements) {
    Imperial imp;
    Metric met;
    Units units;
    EXPECT_EQ(imp.getType(), 52);
    EXPECT_EQ(met.getType(), 53);
    EXPECT_EQ(units.getType(), 51);
    EXPECT_EQ(imp.loadAny(), 4);
    EXPECT_EQ(met.loadAny(), 4);
    EXPECT_EQ(units.loadAny(), 0x805);
    EXPECT_EQ(imp.getParent(), nullptr);
    EXPECT_EQ(units.getSelectedUnits(), nullptr);
    EXPECT_FALSE(imp.hasValue_LinearUnit());
    EXPECT_EQ(imp.getLinearUnit(), EnumImpLinear::null);
    // An element with no flag set still writes its tags, just without attributes.
    EXPECT_EQ(Written(imp), "<Imperial></Imperial>");
    EXPECT_EQ(Written(met), "<Metric></Metric>");
    EXPECT_EQ(Written(units), "<Units></Units>");
    // No set selected: the defaults.
    EXPECT_EQ(units.getLinearScale(), 1.0);
    EXPECT_EQ(units.getLinearText(), CString());
    EXPECT_EQ(units.getLinearLongDesc(), CString());
}

TEST(Units, WritesEveryUnitButVelocityAndFlowInOrder) {
    Imperial imp;
    // The setters run in nearly the reverse of the written order, so the expected text can come
    // from toXml's own order alone.
    imp.setDirectionUnit(EnumAngularType::decimal_degrees);
    imp.setHeightUnit(EnumImpHeight::inch);
    imp.setWidthUnit(EnumImpWidth::foot);
    imp.setDiameterUnit(EnumImpDiameter::USSurveyFoot);
    imp.setPressureUnit(EnumImpPressure::inHG);
    imp.setTemperatureUnit(EnumImpTemperature::fahrenheit);
    imp.setVolumeUnit(EnumImpVolume::cubicYard);
    imp.setLinearUnit(EnumImpLinear::foot);
    imp.setAreaUnit(EnumImpArea::squareFoot);
    imp.setAngularUnit(EnumAngularType::decimal_dd_mm_ss);
    // Velocity and flow are stored and flagged like the other units, yet the expected XML has
    // neither.
    imp.setVelocityUnit(static_cast<EnumImpVelocity::Values>(3));
    imp.setFlowUnit(static_cast<EnumImpFlow::Values>(2));
    EXPECT_TRUE(imp.hasValue_VelocityUnit());
    EXPECT_EQ(imp.getFlowUnit(), 2);
    EXPECT_EQ(Written(imp),
              "<Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicYard\" "
              "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" diameterUnit=\"USSurveyFoot\" "
              "widthUnit=\"foot\" heightUnit=\"inch\" angularUnit=\"decimal dd.mm.ss\" "
              "directionUnit=\"decimal degrees\"></Imperial>");

    // Reset keeps the value but drops the attribute.
    imp.resetValue_VolumeUnit();
    EXPECT_EQ(imp.getVolumeUnit(), EnumImpVolume::cubicYard);
    EXPECT_EQ(Written(imp).find("volumeUnit"), std::string::npos);

    Units units;
    Metric* met = new Metric;
    met->setLinearUnit(EnumMetLinear::meter);
    met->setAngularUnit(EnumAngularType::grads);
    // Units takes ownership here, which is why met has no delete in this test.
    units.setSelectedUnits(met);
    EXPECT_EQ(Written(units), "<Units><Metric linearUnit=\"meter\" angularUnit=\"grads\"></Metric></Units>");
}

TEST(Units, ValuesOutsideTheWordTableAreRefused) {
    Metric met;
    met.setLinearUnit(EnumMetLinear::kilometer);
    met.setLinearUnit(static_cast<EnumMetLinear::Values>(5));
    // The range is checked at both ends: 5 and -1 are each dropped without a sign to the caller,
    // and kilometer from the first call stays.
    met.setLinearUnit(static_cast<EnumMetLinear::Values>(-1));
    EXPECT_EQ(met.getLinearUnit(), EnumMetLinear::kilometer);
    Imperial imp;
    imp.setAreaUnit(static_cast<EnumImpArea::Values>(99));
    // On a fresh set a refused value must leave the flag clear too, or toXml would have an
    // attribute with no word for it.
    EXPECT_FALSE(imp.hasValue_AreaUnit());
}

// name/value pairs as the parser hands them over, ended by a null.
struct Atts {
    std::vector<const XML_Char*> list;
    // The closing null is the end mark for OnStartElement, which gets no count. The list stores
    // pointers, not text, so the strings must outlive it; the literals used here do.
    Atts(std::initializer_list<const char*> pairs) : list(pairs) { list.push_back(nullptr); }
    const XML_Char** get() { return list.data(); }
};

TEST(Units, ReadsOnlyAreaLinearAngularAndDirection) {
    // The volume, pressure and temperature words are valid ones that the writing test also uses,
    // so their missing flags below come from the attribute names not being read, not from bad
    // words.
    Atts atts{"AREAUNIT",        "acre",       "linearUnit",     "USSurveyFoot", "volumeUnit", "cubicYard",
              "pressureUnit",    "inHG",       "angularUnit",    "radians",      "directionUnit", "Radians",
              "temperatureUnit", "fahrenheit", "somethingElse", "x"};
    Imperial imp;
    imp.OnStartElement(atts.get());
    EXPECT_EQ(imp.getAreaUnit(), EnumImpArea::acre);  // names without regard to case
    EXPECT_EQ(imp.getLinearUnit(), EnumImpLinear::USSurveyFoot);
    EXPECT_EQ(imp.getAngularUnit(), EnumAngularType::radians);
    EXPECT_FALSE(imp.hasValue_DirectionUnit());  // words are case-sensitive
    EXPECT_FALSE(imp.hasValue_VolumeUnit());
    EXPECT_FALSE(imp.hasValue_PressureUnit());
    EXPECT_FALSE(imp.hasValue_TemperatureUnit());

    // "Foot" is no word and leaves the unit as it was; "null" is value 0 with
    // its flag, written back as such but giving the default linear values.
    Atts foot{"linearUnit", "Foot"};
    imp.OnStartElement(foot.get());
    // Reading a second time into the same element keeps what the first reading set when the new
    // word is unknown.
    EXPECT_EQ(imp.getLinearUnit(), EnumImpLinear::USSurveyFoot);
    Metric met;
    met.OnStartElement(foot.get());
    EXPECT_FALSE(met.hasValue_LinearUnit());
    Atts null{"linearUnit", "null"};
    met.OnStartElement(null.get());
    EXPECT_TRUE(met.hasValue_LinearUnit());
    EXPECT_EQ(Written(met), "<Metric linearUnit=\"null\"></Metric>");
    Units units;
    // Units deletes the set it holds, so it gets a heap copy; the address of the local met would
    // be freed wrongly.
    units.setSelectedUnits(new Metric(met));
    EXPECT_EQ(units.getLinearScale(), 1.0);
    // A scale of 1.0 alone would not tell this case from meter, which has the same scale. The
    // empty text does.
    EXPECT_EQ(units.getLinearText(), CString());
}

TEST(Units, WriteReadRoundTrip) {
    Metric met;
    // Sets just the four units that reading supports. A volume unit, for example, would be written
    // but not read, and the two texts would differ.
    met.setAreaUnit(EnumMetArea::hectare);
    met.setLinearUnit(EnumMetLinear::meter);
    met.setAngularUnit(EnumAngularType::decimal_degrees);
    met.setDirectionUnit(EnumAngularType::decimal_dd_mm_ss);
    Atts atts{"areaUnit", "hectare", "linearUnit", "meter", "angularUnit", "decimal degrees", "directionUnit",
              "decimal dd.mm.ss"};
    Metric back;
    back.OnStartElement(atts.get());
    EXPECT_EQ(Written(back), Written(met));
}

TEST(Units, LinearValues) {
    CLoadStr::StringTable english = {{23595, L"Feet"},       {23596, L"US Survey Feet"}, {15846, L"Inches"},
                                     {15847, L"Miles"},      {15843, L"Millimeters"},    {15844, L"Centimeters"},
                                     {23593, L"Meters"},     {15845, L"Kilometers"}};
    // The long descriptions come from string tables, so the test supplies its own. The same table
    // goes in both places, which makes the result independent of the one consulted.
    CLoadStr::SetStringTables(&english, &english);
    struct Row {
        bool imperial;
        // Plain int because the two sets use different enums; the imperial flag picks the one to
        // cast to.
        int unit;
        double scale;
        const wchar_t* text;
        const wchar_t* desc;
    };
    // Scales are metres per unit: a mile is 5280 * 0.3048 = 1609.344, and the US survey foot is
    // 1200 / 3937. They are spelled to full double precision because the comparison below has no
    // tolerance.
    const Row rows[] = {
        {true, EnumImpLinear::foot, 0.3048, L"ft", L"Feet"},
        {true, EnumImpLinear::USSurveyFoot, 0.3048006096012192, L"usft", L"US Survey Feet"},
        {true, EnumImpLinear::inch, 0.025400000000000002, L"\"", L"Inches"},
        {true, EnumImpLinear::mile, 1609.344, L"mi", L"Miles"},
        {true, EnumImpLinear::null, 1.0, L"", L""},
        {false, EnumMetLinear::millimeter, 0.001, L"mm", L"Millimeters"},
        {false, EnumMetLinear::centimeter, 0.01, L"cm", L"Centimeters"},
        {false, EnumMetLinear::meter, 1.0, L"m", L"Meters"},
        {false, EnumMetLinear::kilometer, 1000.0, L"km", L"Kilometers"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.imperial ? "imperial " : "metric ") + std::to_string(r.unit));
        Units units;
        if (r.imperial) {
            auto* s = new Imperial;
            s->setLinearUnit(static_cast<EnumImpLinear::Values>(r.unit));
            units.setSelectedUnits(s);
        } else {
            auto* s = new Metric;
            s->setLinearUnit(static_cast<EnumMetLinear::Values>(r.unit));
            units.setSelectedUnits(s);
        }
        EXPECT_EQ(units.getLinearScale(), r.scale);  // exact: compared with stored scales
        EXPECT_EQ(units.getLinearText(), CString(r.text));
        EXPECT_EQ(units.getLinearLongDesc(), CString(r.desc));
    }

    // A reset linear unit keeps its value but gives the defaults.
    Units units;
    auto* s = new Imperial;
    s->setLinearUnit(EnumImpLinear::foot);
    s->resetValue_LinearUnit();
    units.setSelectedUnits(s);
    EXPECT_EQ(s->getLinearUnit(), EnumImpLinear::foot);
    EXPECT_EQ(units.getLinearScale(), 1.0);
    EXPECT_EQ(units.getLinearText(), CString());

    // An element that is not a unit set, even one carrying a set's code.
    Object* other = new Object(nullptr);
    // 52 is the code an Imperial reports. The linear queries must therefore go by the object's
    // real class: trusting the code would treat a plain Object as an Imperial and read members it
    // does not have.
    other->setType(52);
    units.setSelectedUnits(other);
    EXPECT_EQ(units.getLinearScale(), 1.0);
    EXPECT_EQ(units.getLinearLongDesc(), CString());
    // The table is a local passed by address, so it is withdrawn before the function returns and
    // later tests do not depend on it.
    CLoadStr::SetStringTables(nullptr, nullptr);
}

TEST(Units, OwnsItsSelectedSet) {
    int deaths = 0;
    {
        Units units;
        auto* first = new CountedMetric(deaths);
        units.setSelectedUnits(first);
        // The set already held is kept, not freed and used again.
        units.setSelectedUnits(first);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(units.getSelectedUnits(), first);
        // Using first after it was set twice shows that it is still alive and still the set that
        // Units asks.
        first->setLinearUnit(EnumMetLinear::kilometer);
        EXPECT_EQ(units.getLinearScale(), 1000.0);
        // Replacing the set frees the old one (1), setting null frees the second (2), and the
        // third goes with the Units object at the end of the block (3).
        units.setSelectedUnits(new CountedMetric(deaths));
        EXPECT_EQ(deaths, 1);
        units.setSelectedUnits(nullptr);
        EXPECT_EQ(deaths, 2);
        units.setSelectedUnits(new CountedMetric(deaths));
    }
    EXPECT_EQ(deaths, 3);
}

TEST(Units, CopyOfASetWritesTheSame) {
    Imperial imp;
    imp.setLinearUnit(EnumImpLinear::foot);
    imp.setAngularUnit(EnumAngularType::decimal_dd_mm_ss);
    Object parent(nullptr);
    imp.setParent(&parent);
    Imperial copy(imp);
    EXPECT_EQ(copy.getType(), 52);
    // The copy points to the same parent. That parent is a local here, so neither set may delete
    // it.
    EXPECT_EQ(copy.getParent(), &parent);
    // The has-value flags are copied along with the values: two attributes are written, and the
    // units not set stay out.
    EXPECT_EQ(Written(copy), "<Imperial linearUnit=\"foot\" angularUnit=\"decimal dd.mm.ss\"></Imperial>");
}

}  // namespace
