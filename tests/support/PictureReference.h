// Pictures painted by a test compared with their reference PNGs under
// tests/data within a tolerance; KV_UPDATE_PICTURES=1 writes the references
// anew instead, to be looked at before they are committed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/Png.h"

namespace kvtest {

// Text rasterising may differ a little between font library versions: a
// channel may be off by `channel` (0..255) and `share` of the pixels may
// differ beyond that.
struct PictureTolerance {
    int channel = 40;
    double share = 0.01;
};

inline bool updating_pictures()
{
    const char* v = std::getenv("KV_UPDATE_PICTURES");
    return v && *v && std::string(v) != "0";
}

// The picture against the reference file (or, when updating, written as the
// reference). `ignored` are rectangles of picture pixels whose content
// depends on the machine the test runs on (a temporary folder's name, the
// machine's own folders); they count as equal. On a mismatch the picture is
// kept in the temporary folder and the message names it.
inline ::testing::AssertionResult matches_reference(const kv::draw::Image& got, const std::string& reference,
                                                     const std::vector<RECT>& ignored = {},
                                                     PictureTolerance tolerance = {})
{
    if (got.empty())
        return ::testing::AssertionFailure() << "nothing was painted for " << reference;
    if (updating_pictures()) {
        if (!kv::draw::savePng(got, reference))
            return ::testing::AssertionFailure() << "cannot write " << reference;
        return ::testing::AssertionSuccess();
    }
    kv::draw::OwnedImage ref;
    if (!kv::draw::loadPng(reference, ref))
        return ::testing::AssertionFailure() << "missing " << reference << " (KV_UPDATE_PICTURES=1 writes it)";
    const kv::draw::Image& r = ref.view();
    if (r.width != got.width || r.height != got.height)
        return ::testing::AssertionFailure() << reference << " is " << r.width << "x" << r.height
                                             << ", the picture " << got.width << "x" << got.height;
    kv::draw::OwnedImage copy(got.width, got.height);
    for (int y = 0; y < got.height; ++y)
        std::copy(got.row(y), got.row(y) + got.width, copy.view().row(y));
    for (const RECT& rc : ignored)
        for (int y = std::max<int>(0, rc.top); y < std::min<int>(got.height, rc.bottom); ++y)
            for (int x = std::max<int>(0, rc.left); x < std::min<int>(got.width, rc.right); ++x)
                copy.view().at(x, y) = r.at(x, y);
    const kv::draw::PictureDifference d = kv::draw::comparePictures(copy.view(), r, tolerance.channel);
    const int allowed = static_cast<int>(tolerance.share * got.width * got.height);
    if (d.differing <= allowed)
        return ::testing::AssertionSuccess();
    // Named for this process: another test run may keep its own.
    const std::string kept = (std::filesystem::temp_directory_path() /
                              ("kv_picture_" + std::to_string(getpid()) + "_" +
                               std::filesystem::path(reference).filename().string()))
                                 .string();
    kv::draw::savePng(got, kept);
    return ::testing::AssertionFailure() << reference << ": " << d.differing << " pixels differ (at most " << allowed
                                         << "), max channel delta " << d.maxChannelDelta << "; the picture is "
                                         << kept;
}

}  // namespace kvtest
