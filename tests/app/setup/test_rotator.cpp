// Turning by hand: the joystick speeds of a held button, the 3D laser
// device's positioning steps, the busy wait and the release that must stop
// the motors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "app/setup/Rotator.h"
#include "app/totalstation/T2.h"

namespace {

struct RecordingDevice : CRotatorDevice {
    int IsConnected() override { return connected; }
    UINT GetModelCode() override { return model; }
    int Joystick(int key, int speed) override
    {
        keys.push_back(key);
        speeds.push_back(speed);
        return 1;
    }
    int SendLine(const std::string& line, int waitSeconds) override
    {
        lines.push_back(line);
        waits.push_back(waitSeconds);
        return sendResult;
    }
    int GetStatus() override
    {
        if (statuses.empty())
            return 0;
        const int s = statuses.front();
        statuses.pop_front();
        return s;
    }
    double GetDistance() override { return distance; }
    void Pause(int ms) override { paused += ms; }

    int connected = 1;
    UINT model = 0x10001;
    int sendResult = 1;
    double distance = T2::kUnset;
    std::deque<int> statuses;
    std::vector<int> keys, speeds, waits;
    std::vector<std::string> lines;
    int paused = 0;
};

constexpr UINT kRanvex = CRotator::kModelRanvex3D;

std::string Posit(double h, double v)
{
    char text[96];
    std::snprintf(text, sizeof text, "POSIT/R/%.3f/%.3f\r\n", h, v);
    return text;
}

}  // namespace

TEST(Rotator, HeldButtonSpeedsUpAndReleaseStopsOnce)
{
    RecordingDevice device;
    CRotator rotator(&device);
    EXPECT_EQ(rotator.IsBusy(), 0);
    rotator.RequestStart(CRotator::kRight, 1);
    EXPECT_EQ(rotator.IsBusy(), 1);
    for (int i = 0; i < 14; ++i)
        rotator.Tick();
    EXPECT_EQ(device.speeds, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5}));
    for (int key : device.keys)
        EXPECT_EQ(key, 0x27);
    rotator.RequestStop();
    rotator.Tick();
    EXPECT_EQ(device.speeds.size(), 15u);
    EXPECT_EQ(device.speeds.back(), 0);
    EXPECT_EQ(rotator.IsBusy(), 0);
    rotator.Tick();  // the status thread no longer calls it, but a stray cycle sends nothing
    EXPECT_EQ(device.speeds.size(), 15u);
    EXPECT_TRUE(device.lines.empty());
}

TEST(Rotator, ClicksWithinOneCycle)
{
    RecordingDevice device;
    CRotator rotator(&device);
    // A single click on a joystick robot sends nothing.
    rotator.RequestStart(CRotator::kUp, 1);
    rotator.RequestStop();
    rotator.Tick();
    EXPECT_TRUE(device.speeds.empty());
    EXPECT_EQ(rotator.IsBusy(), 0);

    // Turning, then release-press-release before the next cycle: the motors
    // get their stop.
    rotator.RequestStart(CRotator::kDown, 1);
    rotator.Tick();
    rotator.Tick();
    rotator.RequestStop();
    rotator.RequestStart(CRotator::kDown, 1);
    rotator.RequestStop();
    rotator.Tick();
    EXPECT_EQ(device.speeds, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(device.keys.back(), 0x28);
    EXPECT_EQ(rotator.IsBusy(), 0);

    // A double click runs at full speed at once.
    rotator.RequestStart(CRotator::kLeft, 100);
    rotator.Tick();
    EXPECT_EQ(device.speeds.back(), 5);
    EXPECT_EQ(device.keys.back(), 0x25);
}

TEST(Rotator, StepAngles)
{
    const double e100 = std::atan2(0.002, 100.0) * 180.0 / M_PI;
    EXPECT_NEAR(e100, 0.0011459, 1e-7);
    const double e2 = std::atan2(0.002, 2.0) * 180.0 / M_PI;
    EXPECT_NEAR(e2, 0.0573, 1e-4);
    const struct {
        unsigned count;
        double angle;
    } cases[] = {{0, e100},        {1, e100},        {2, 5 * e100},    {5, 5 * e100},  {6, 10 * e100},
                 {8, 10 * e100},   {9, 20 * e100},   {11, 20 * e100},  {12, 50 * e100}, {14, 50 * e100},
                 {15, 22.5},       {17, 22.5},       {18, 45.0},       {100, 45.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(CRotator::GetStepAngle(100.0, c.count), c.angle, 1e-12) << c.count;
    EXPECT_EQ(CRotator::GetDirectionKey(7), 0);
}

TEST(Rotator, LaserDeviceSteps)
{
    RecordingDevice device;
    device.model = kRanvex;
    device.distance = 100.0;
    CRotator rotator(&device);
    const double e = std::atan2(0.002, 100.0) * 180.0 / M_PI;

    // A click: one smallest step; right is a negative horizontal step.
    rotator.RequestStart(CRotator::kRight, 1);
    rotator.RequestStop();
    rotator.Tick();
    ASSERT_EQ(device.lines.size(), 2u);
    EXPECT_EQ(device.lines[0], "GET/M/WI31\r\n");
    EXPECT_EQ(device.lines[1], Posit(-e, 0.0));
    EXPECT_EQ(device.lines[1], "POSIT/R/-0.001/0.000\r\n");
    EXPECT_EQ(device.waits, (std::vector<int>{1, 1}));
    EXPECT_TRUE(device.speeds.empty());

    // Held: the steps grow with the count; up is a negative vertical step.
    device.lines.clear();
    rotator.RequestStart(CRotator::kUp, 1);
    rotator.Tick();
    rotator.Tick();
    EXPECT_EQ(device.lines[1], Posit(0.0, -e));
    EXPECT_EQ(device.lines[3], Posit(0.0, -5 * e));
    rotator.RequestStop();
    rotator.Tick();
    EXPECT_EQ(device.lines.size(), 4u);  // the stop sends nothing to this device
    EXPECT_EQ(rotator.IsBusy(), 0);

    // A double click turns 45 degrees a cycle.
    device.lines.clear();
    rotator.RequestStart(CRotator::kLeft, 100);
    rotator.Tick();
    rotator.Tick();
    EXPECT_EQ(device.lines[1], "POSIT/R/45.000/0.000\r\n");
    EXPECT_EQ(device.lines[3], "POSIT/R/45.000/0.000\r\n");
}

TEST(Rotator, DistanceAndBusyDevice)
{
    const double e2 = std::atan2(0.002, 2.0) * 180.0 / M_PI;
    const struct {
        double distance;
        int sendResult;
        std::deque<int> statuses;  // after the distance request
        double expectedStep;
    } cases[] = {
        {T2::kUnset, 1, {}, e2},          // no distance: 2 m
        {0.0, 1, {}, e2},                 // a zero reading is no distance
        {-5.0, 1, {}, e2},
        {50.0, 0, {}, e2},                // the request failed
        {50.0, 1, {100, 100, 100, 100, 100, 100}, e2},  // still busy: no reading
        {50.0, 1, {100, 100, 0}, std::atan2(0.002, 50.0) * 180.0 / M_PI},
    };
    for (const auto& c : cases) {
        RecordingDevice device;
        device.model = kRanvex;
        device.distance = c.distance;
        device.sendResult = c.sendResult;
        device.statuses = c.statuses;
        CRotator rotator(&device);
        rotator.RequestStart(CRotator::kDown, 1);
        rotator.Tick();
        ASSERT_EQ(device.lines.size(), 2u) << c.distance;
        EXPECT_EQ(device.lines[1], Posit(0.0, c.expectedStep)) << c.distance;
    }

    // Busy after the step: five waits, then the step fails and is repeated
    // with the same count on the next cycle.
    RecordingDevice device;
    device.model = kRanvex;
    device.distance = 100.0;
    CRotator rotator(&device);
    rotator.RequestStart(CRotator::kDown, 3);
    device.statuses = {0, 100, 100, 100, 100, 100, 100};
    rotator.Tick();
    EXPECT_EQ(device.paused, 500);
    EXPECT_EQ(rotator.GetCount(), 3u);
    rotator.Tick();
    EXPECT_EQ(device.lines[3], device.lines[1]);
    EXPECT_EQ(rotator.GetCount(), 4u);

    // Ready on the fourth look counts; the fifth never does.
    RecordingDevice late;
    late.model = kRanvex;
    CRotator second(&late);
    second.RequestStart(CRotator::kDown, 2);
    late.statuses = {0, 100, 100, 100, 100, 0};
    second.Tick();
    EXPECT_EQ(second.GetCount(), 3u);
    late.statuses = {0, 100, 100, 100, 100, 100, 0};
    second.Tick();
    EXPECT_EQ(second.GetCount(), 3u);
}

TEST(Rotator, NotConnectedKeepsTheRequest)
{
    RecordingDevice device;
    device.connected = 0;
    CRotator rotator(&device);
    rotator.RequestStart(CRotator::kLeft, 1);
    rotator.Tick();
    rotator.Tick();
    EXPECT_TRUE(device.speeds.empty());
    EXPECT_EQ(rotator.IsBusy(), 1);
    // Without a window to tell, no notice is kept.
    EXPECT_FALSE(rotator.TakeNotice(nullptr, nullptr));
    device.connected = 1;
    rotator.Tick();
    EXPECT_EQ(device.speeds, (std::vector<int>{1}));
}

TEST(Rotator, TheDriverKeepsOneRotator)
{
    T2 driver;
    CRotator* rotator = driver.GetRotator();
    ASSERT_NE(rotator, nullptr);
    EXPECT_EQ(driver.GetRotator(), rotator);
    EXPECT_EQ(rotator->IsBusy(), 0);
}
