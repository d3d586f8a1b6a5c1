#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "audio/audio.h"

using namespace kv::audio;

// Build machines have no sound card: opening the system's device either
// fails with a reason or gives a stream that hands its buffers back on reset.
TEST(Audio, SystemDeviceFailsCleanlyOrGivesBuffersBack)
{
    auto device = make_alsa_device();
    std::vector<std::uint8_t> data(4096, 0x80);
    Buffer buffer{data.data(), static_cast<std::uint32_t>(data.size()), 0};
    std::atomic<int> returned{0};
    std::string error;
    auto input = device->OpenInput(Format{}, [&](Buffer*) { ++returned; }, error);
    if (!input) {
        EXPECT_FALSE(error.empty());
    } else {
        input->Submit(&buffer);
        input->Reset();
        EXPECT_EQ(returned.load(), 1);
        EXPECT_LE(buffer.used, buffer.size);
    }

    Format odd;
    odd.bitsPerSample = 12;
    error.clear();
    EXPECT_EQ(device->OpenOutput(odd, [](Buffer*) {}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Audio, MemoryDeviceRecordsInOrderAndReturnsWhatItHolds)
{
    MemoryDevice device;
    std::vector<std::uint8_t> heard(10);
    for (int i = 0; i < 10; ++i)
        heard[i] = static_cast<std::uint8_t>(i);
    device.SetInput(heard);
    std::vector<Buffer*> back;
    std::string error;
    auto input = device.OpenInput(Format{}, [&](Buffer* b) { back.push_back(b); }, error);
    ASSERT_NE(input, nullptr);
    std::uint8_t a[4], b[8];
    Buffer first{a, 4, 0}, second{b, 8, 0};
    input->Submit(&first);
    input->Submit(&second);
    ASSERT_EQ(back.size(), 1u) << "the full one comes back at once";
    EXPECT_EQ(back[0], &first);
    input->Reset();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(second.used, 6u);
    EXPECT_EQ(b[0], 4);
    input->Submit(&first);
    EXPECT_EQ(back.size(), 3u) << "after a reset buffers come straight back";
    EXPECT_EQ(device.OpenStreams(), 1);
    input.reset();
    EXPECT_EQ(device.OpenStreams(), 0);
}
