// The GNSS data records: first values, copies that share nothing, the
// satellite list's systems, sort and used marks, statistics, the correction
// age limit, log files, source tables and the radio choices.
#include <gtest/gtest.h>

#include <thread>

#include "app/gnss/G2Data.h"

TEST(G2Data, ClearedSnapshotHoldsTheFirstValues)
{
    G2Data d;
    d.valid = 0;
    d.position.solutionType = 32768;
    d.correction.age = 3.0;
    d.hardware.infoTexts[9] = L"x";
    d.satellites.AddSatellite(G2DataSatellite{});
    d.lband.seedState = 3;
    d.radio.protocol = L"p";
    d.Clear();
    EXPECT_EQ(d.valid, 1);
    EXPECT_EQ(d.position.solutionType, 2u);
    EXPECT_EQ(d.position.receiverSolutionCode, -1);
    EXPECT_EQ(d.position.speed, -99.0);
    EXPECT_EQ(d.position.course, -99.0);
    EXPECT_EQ(d.position.antennaHeightKind, 1);
    EXPECT_EQ(d.position.time, G2DataStatistics::kGpsEpoch);
    EXPECT_EQ(d.correction.age, -1.0);
    EXPECT_EQ(d.satellites.signalMask, 1);
    EXPECT_EQ(d.satellites.GetCount(), 0);
    EXPECT_TRUE(d.hardware.infoTexts[9].IsEmpty());
    EXPECT_EQ(d.lband.firstServiceDate, G2DataStatistics::kGpsEpoch);
    EXPECT_EQ(d.lband.subscriptionDates[1], G2DataStatistics::kGpsEpoch);
    EXPECT_TRUE(d.radio.protocol.IsEmpty());

    // A copy shares nothing with its source.
    G2Data a;
    G2DataSatellite s;
    s.id = 7;
    a.satellites.AddSatellite(s);
    G2Data b;
    b.Assign(a);
    a.satellites.GetAt(0)->id = 8;
    EXPECT_EQ(b.satellites.GetAt(0)->id, 7);
}

TEST(G2Data, SatelliteSystemsSortAndUsedMarks)
{
    G2DataSatelliteList list;
    for (const int id : {40, 70, 97, 5, 0})
        list.AddSatellite(G2DataSatellite{id});
    list.AssignSystemsFromIds();
    const int ids[] = {127, 6, 97, 5, 0};
    const int systems[] = {32, 4, 1, 2, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetAt(i)->id, ids[i]);
        EXPECT_EQ(list.GetAt(i)->system, systems[i]);
    }
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    G2DataSatelliteList sorted;
    for (const auto& [id, system] : std::initializer_list<std::pair<int, int>>{{3, 4}, {12, 2}, {5, 2}}) {
        G2DataSatellite s;
        s.id = id;
        s.system = system;
        sorted.AddSatellite(s);
    }
    EXPECT_EQ(sorted.Sort(), 3);
    EXPECT_EQ(sorted.GetAt(0)->id, 5);
    EXPECT_EQ(sorted.GetAt(1)->id, 12);
    EXPECT_EQ(sorted.GetAt(2)->system, 4);

    G2DataSatelliteList shared;
    for (const int system : {2, 4}) {
        G2DataSatellite s;
        s.id = 5;
        s.system = system;
        shared.AddSatellite(s);
    }
    shared.SetUsed(5, 1, 4);
    EXPECT_EQ(shared.GetAt(0)->used, 0);
    EXPECT_EQ(shared.GetAt(1)->used, 1);
    shared.SetUsed(5, 1, 1);
    EXPECT_EQ(shared.GetAt(0)->used, 1) << "system 1 matches any";
    shared.ClearUsed();
    EXPECT_EQ(shared.GetAt(1)->used, 0);

    // Keeping the header: only the satellites are replaced.
    shared.pdop = 1.5;
    shared.satellitesUsed = 9;
    EXPECT_EQ(shared.Assign(sorted, 1), 3);
    EXPECT_EQ(shared.pdop, 1.5);
    EXPECT_EQ(shared.satellitesUsed, 9);
    EXPECT_EQ(shared.Assign(list, 0), 5);
    EXPECT_EQ(shared.pdop, 0.0);

    // A receiver that never ends a cycle cannot grow the list for ever.
    G2DataSatelliteList endless;
    for (int i = 0; i < 1000; ++i)
        endless.AddSatellite(G2DataSatellite{i});
    EXPECT_EQ(endless.GetCount(), G2DataSatelliteList::kMaxSatellites);
}

TEST(G2Data, OneEpochStatistics)
{
    G2Data d;
    d.position.time = 41885.5;
    d.position.position.latitude = 48.1;
    d.position.position.sdHeight = 0.02;
    d.position.antennaHeight = 1.8;
    d.position.antennaHeightKind = 2;
    d.position.solutionType = 32768;
    d.position.receiverSolutionCode = 4;
    d.position.vector[2] = 3.5;
    d.position.covariance[8] = 0.0004;
    d.satellites.pdop = 1.9;
    d.satellites.satellitesUsed = 11;
    d.correction.referenceStation = L"0031";
    d.correction.referencePosition.height = 100.0;
    d.correction.format = L"RTCM3";
    G2DataStatistics st;
    st.ppSatellites = 99;
    d.MakeStatistics(st);
    EXPECT_EQ(st.observations, 1);
    EXPECT_EQ(st.position.latitude, 48.1);
    EXPECT_EQ(st.position.sdHeight, 0.02);
    EXPECT_EQ(st.antennaHeight, 1.8);
    EXPECT_EQ(st.antennaHeightKind, 2);
    EXPECT_EQ(st.vectorPresent, 1);
    EXPECT_EQ(st.vector[2], 3.5);
    EXPECT_EQ(st.covariance[8], 0.0004);
    EXPECT_EQ(st.pdop, 1.9);
    EXPECT_EQ(st.satellites, 11);
    EXPECT_EQ(st.solutionType, 32768);
    EXPECT_EQ(st.receiverSolutionCode, 4);
    EXPECT_EQ(st.referenceId, CString(L"0031"));
    EXPECT_EQ(st.referencePosition.height, 100.0);
    EXPECT_EQ(st.correctionFormat, CString(L"RTCM3"));
    EXPECT_EQ(st.realTime, 1);
    EXPECT_EQ(st.postProcessing, 0);
    EXPECT_EQ(st.ppSatellites, 0) << "cleared first";
    EXPECT_EQ(st.startTime, 41885.5);
    EXPECT_EQ(st.endTime, 41885.5);
    EXPECT_EQ(d.correction.HasReferencePosition(), 1);
}

TEST(G2Data, CorrectionAgeLimit)
{
    struct Case {
        UINT type;
        double age;
        int required;
        int exemptFirst, exemptSecond;
        int exceeded;
        UINT after;
    };
    const Case cases[] = {
        {32768, 20.0, 32768, 0, 0, 1, 16},  // too old for a fixed solution
        {32768, 20.0, 8, 0, 0, 1, 32768},   // autonomous asked: exceeded, unchanged
        {32768, 10.0, 32768, 0, 0, 0, 32768},
        {32768, -1.0, 32768, 0, 0, 0, 32768},  // no corrections never exceed
        {2, 20.0, 32768, 0, 0, 1, 2},
        {512, 20.0, 2048, 1, 0, 1, 512},
        {512, 20.0, 2048, 0, 1, 1, 16},
        {131072, 20.0, 32, 0, 1, 1, 131072},
        {131072, 20.0, 32, 1, 0, 1, 16},
    };
    for (const Case& c : cases) {
        G2Data d;
        d.position.solutionType = c.type;
        d.correction.age = c.age;
        EXPECT_EQ(d.ApplyCorrectionAgeLimit(c.required, 10.0, c.exemptFirst, c.exemptSecond), c.exceeded);
        EXPECT_EQ(d.position.solutionType, c.after) << c.type << " " << c.required;
    }
    G2Data r;
    r.position.solutionType = 32768;
    r.satellites.pdop = 2.0;
    r.satellites.signalMask = 15;
    r.satellites.AddSatellite(G2DataSatellite{3});
    r.ResetSolution();
    EXPECT_EQ(r.position.solutionType, 2u);
    EXPECT_EQ(r.satellites.pdop, 0.0);
    EXPECT_EQ(r.satellites.signalMask, 15);
    EXPECT_EQ(r.satellites.GetCount(), 1);
}

TEST(G2Data, LogFilesAndMemory)
{
    G2DataFileList files;
    for (const wchar_t* name : {L"A.LOG", L"B.LOG"}) {
        G2DataFile f;
        f.name = name;
        files.AddFile(f);
    }
    CString current;
    files.SetCurrentFile(L"C.LOG");
    files.GetCurrentFile(current);
    EXPECT_EQ(current, CString(L"C.LOG")) << "a name no file carries is kept";
    files.SetCurrentFile(L"B.LOG");
    files.GetCurrentFile(current);
    EXPECT_EQ(current, CString(L"B.LOG"));
    EXPECT_EQ(files.GetAt(1)->current, 1);
    files.SetCurrentFile(L"");
    files.GetCurrentFile(current);
    EXPECT_TRUE(current.IsEmpty());
    EXPECT_EQ(files.GetAt(1)->current, 0);

    int value = -1;
    EXPECT_EQ(files.GetMemorySize(value), 0);
    files.SetMemorySize(512);
    files.SetMemoryFree(100);
    EXPECT_EQ(files.GetMemorySize(value), 1);
    EXPECT_EQ(value, 512);
    files.ClearMemoryFree();
    EXPECT_EQ(files.GetMemoryFree(value), 0);
    // Two lists' figures under the one shared lock from two threads.
    G2DataFileList other;
    std::thread t([&] {
        for (int i = 0; i < 1000; ++i)
            other.SetMemoryFree(i);
    });
    for (int i = 0; i < 1000; ++i)
        files.SetMemoryFree(i);
    t.join();
    EXPECT_EQ(other.GetMemoryFree(value), 1);
    EXPECT_EQ(value, 999);
}

TEST(G2Data, SourceTableFormatCodes)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"RTCM 2.3", 1}, {L"CMR RTCM3", 2}, {L"RTCM 3.1", 2}, {L"CMR+", 4},
        {L"DAVRO 4G", 512}, {L"davro", 16}, {L"UBX", 0},
    };
    G2DataNTRIPSourcetable table;
    for (const auto& [format, code] : cases) {
        G2DataNTRIPMountpoint m;
        m.mountpoint = format;
        m.format = format;
        table.AddMountpoint(m);
        EXPECT_EQ(table.GetAt(table.GetCount() - 1)->formatCode, code) << CString(format).ToUtf8();
    }
    EXPECT_EQ(table.FindMountpoint("CMR+")->format, CString(L"CMR+"));
    EXPECT_EQ(table.FindMountpoint("cmr+"), nullptr) << "names match exactly";
    G2DataNTRIPMountpoint changed;
    changed.mountpoint = L"UBX";
    changed.format = L"RTCM3";
    table.UpdateMountpoint(changed);
    EXPECT_EQ(table.FindMountpoint("UBX")->formatCode, 2);
    table.text = L"t";
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_TRUE(table.text.IsEmpty());
    G2DataNTRIPMountpoint fresh;
    EXPECT_EQ(fresh.compression, CString(L"none"));
    EXPECT_EQ(fresh.solution, 1);
}

TEST(G2Data, RadioChoicesAndTheirSelections)
{
    G2DataRadioConfig c;
    EXPECT_EQ(c.GetSelectedPower(), 0);
    EXPECT_EQ(c.GetSelectedProtocol(), -1);
    EXPECT_EQ(c.GetSelectedChannel(), -1);
    EXPECT_EQ(c.SelectProtocol(3), 0) << "an empty list selects nothing";
    c.AddPower(100, L"100 mW", 0);
    c.AddPower(500, L"500 mW", 1);
    EXPECT_EQ(c.GetSelectedPower(), 500);
    EXPECT_EQ(c.SelectPower(100), 1);
    EXPECT_EQ(c.GetPower(1)->selected, 0);
    EXPECT_EQ(c.SelectPower(7), 0);
    EXPECT_EQ(c.GetSelectedPower(), 0);
    c.AddChannel(4, L"4", 450e6, 0);
    c.AddChannel(5, L"5", 451e6, 0);
    EXPECT_EQ(c.SelectChannel(5), 1);
    EXPECT_EQ(c.GetSelectedChannelFrequency(), 451e6);
    G2DataRadioChannelConfig update{1, 4, L"04 - 450.12500 MHz", 450.125e6};
    EXPECT_EQ(c.UpdateChannel(update), 1);
    EXPECT_EQ(c.GetChannel(0)->name, CString(L"04 - 450.12500 MHz"));
    G2DataRadioDeviceConfig device;
    device.name = L"UHF";
    c.AddDevice(device);
    EXPECT_EQ(c.SelectDevice(0), 1);
    EXPECT_EQ(c.GetSelectedDevice(), 0);
    c.keptValue = 9;
    c.Clear();
    EXPECT_EQ(c.GetDeviceCount(), 1) << "the devices stay";
    EXPECT_EQ(c.keptValue, 9);
    EXPECT_EQ(c.GetChannelCount(), 0);
    EXPECT_EQ(c.GetPowerCount(), 0);
    EXPECT_EQ(c.title, CString(L"Radio Setup"));

    G2DataMobileConfig mobile;
    EXPECT_EQ(mobile.GetSelectedDevice(), -1);
    mobile.AddDevice(device);
    mobile.AddDevice(device);
    EXPECT_EQ(mobile.SelectDevice(1), 1);
    EXPECT_EQ(mobile.GetSelectedDevice(), 1);

    G2DataLBandConfig lband;
    lband.keptValue = 4;
    lband.qualitySetting = 1;
    lband.AddBeam(L"AORE", 1545.0e6, 1200, L"LBAS1|AORE");
    lband.Clear();
    EXPECT_EQ(lband.GetBeamCount(), 0);
    EXPECT_EQ(lband.qualitySetting, 7);
    EXPECT_EQ(lband.value4, 2000);
    EXPECT_EQ(lband.keptValue, 4);
    EXPECT_EQ(G2DataHardware::GetConstellationName(16), CString(L"BDS"));
    EXPECT_EQ(G2DataHardware::GetConstellationName(3), CString(L"Unknown"));
}
