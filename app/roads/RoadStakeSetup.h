// The road's staking set-up kept in the project: the design source of its
// heights (profile, template, cross-sections or a surface), the profile,
// template, section surface and surface chosen, and the station, side and
// offsets being staked. Each road's set-up is written, by the road's name,
// into the project's "<project>.roads" file as soon as it is set, so that it
// comes back after Exit, a kill and a new import of the same road.
//
// The file is UTF-8 text, one line a road: its name, then fields
// "key=value", all separated by tabs; a tab, line end, "=" or "%" in a name
// or value is written as %XX.
#pragma once

#include <string>

#include "core/CString.h"

class AlignmentKV;

namespace RoadStakeSetup {

// The road's set-up as its line of the file (without the line end).
std::string Line(const AlignmentKV& road);
// Takes up a line written by Line into road when it names the road: 1 then,
// 0 (road untouched) for another road's line or one that does not read.
// Profile and template are looked up by name in the road and the job, the
// surface by its keys (its set's in the job, its own in its set), which a
// name given to it where another surface has its file's does not change;
// one that is no longer there leaves its source off, and a surface staked
// to that is gone is named in missing (when given).
int Apply(AlignmentKV& road, const std::string& line, CString* missing = nullptr);

// The project's file; empty without an open project.
CString FilePath();
// Writes road's set-up into the file at path (the project's when empty),
// replacing its earlier line and keeping the other roads'; the file is
// replaced whole or not at all. false when it could not be written (the
// surveyor is told, unless quiet).
bool Keep(const AlignmentKV& road, const CString& path = CString(), int quiet = 0);
// Once for each road object read into the job: takes up its kept set-up
// from the file at path (the project's when empty). A road with none that
// has cross-sections stakes them (the first section surface). 1 when a kept
// set-up was taken up. A surface it was staked to that the project no longer
// has is told.
int Restore(AlignmentKV& road, const CString& path = CString());

}  // namespace RoadStakeSetup
