// String numbers of the alignment and design-model texts (resources/
// nvresources/alignments.rc).
#pragma once

#include "core/wintypes.h"

// These numbers must match the entries in alignments.rc, since a text is looked up by number
// alone.
inline constexpr UINT IDS_CHAIN_TOO_LONG_TITLE = 15113;
inline constexpr UINT IDS_CHAIN_TOO_LONG = 15114;
inline constexpr UINT IDS_TANGENCY_TITLE = 15837;
inline constexpr UINT IDS_TANGENCY_TEXT = 15838;
inline constexpr UINT IDS_TANGENCY_LINE = 15839;
inline constexpr UINT IDS_TANGENCY_CURVE = 15840;
inline constexpr UINT IDS_TANGENCY_SPIRAL = 15841;
inline constexpr UINT IDS_TANGENCY_ASK = 15842;
inline constexpr UINT IDS_HUD_ALIGNMENT = 27417;
inline constexpr UINT IDS_HUD_ALIGNMENT_START = 27418;
inline constexpr UINT IDS_HUD_ALIGNMENT_END = 27419;
inline constexpr UINT IDS_HUD_ALIGNMENT_LENGTH = 27420;
inline constexpr UINT IDS_STATION_IN_GAP = 27421;
inline constexpr UINT IDS_TANGENCY_KINK = 27422;
inline constexpr UINT IDS_EQUATIONS_READ = 27423;
inline constexpr UINT IDS_EQUATION_BACK_AHEAD = 27424;
inline constexpr UINT IDS_EQUATION_OVERLAP = 29600;
inline constexpr UINT IDS_STATION_TWICE = 29601;
inline constexpr UINT IDS_STATION_BACK = 29602;
inline constexpr UINT IDS_STATION_AHEAD = 29603;
inline constexpr UINT IDS_ROAD_SETUP_NOT_KEPT = 29604;
inline constexpr UINT IDS_ROAD_SETUP_TITLE = 29605;
inline constexpr UINT IDS_ROAD_SURFACE_MISSING = 44962;
inline constexpr UINT IDS_HUD_CROSS_SECTION = 27663;
inline constexpr UINT IDS_HUD_SECTION_SURFACE = 27710;
inline constexpr UINT IDS_HUD_CURVE = 27732;
inline constexpr UINT IDS_HUD_LINE = 27895;
// SpiralKV::getHUDInfo appends this text after what Object::getHUDInfo has put in the string.
inline constexpr UINT IDS_HUD_SPIRAL = 27949;
inline constexpr UINT IDS_HUD_GRADE_LINE = 28024;
inline constexpr UINT IDS_HUD_PVI = 28046;
// A format with one integer slot, filled with the running number in SourceDataKV::SegmentName;
// without that slot the segments would all share one name.
inline constexpr UINT IDS_SOURCE_DATA_SEGMENT = 28071;

// What reading a road's plan elements found.
inline constexpr UINT IDS_READ_NO_ROTATION = 44900;
// Takes the attribute name and the file's text for it, or the stored number when that text is
// empty. For a spiral it refuses a length or finite radius that is missing, not above zero or
// beyond kLargestDesignSize.
inline constexpr UINT IDS_READ_NO_SIZE = 44901;
inline constexpr UINT IDS_READ_CURVE_NO_TURN = 44902;
inline constexpr UINT IDS_READ_CURVE_TURNS_AGAINST = 44903;
inline constexpr UINT IDS_READ_CURVE_UNEQUAL_TANGENTS = 44904;
inline constexpr UINT IDS_READ_CURVE_NOT_FIXED = 44905;
inline constexpr UINT IDS_READ_CURVE_PI_OFF_START = 44906;
inline constexpr UINT IDS_READ_CURVE_PI_OFF_END = 44907;
inline constexpr UINT IDS_READ_CURVE_END_OFF_CIRCLE = 44908;
inline constexpr UINT IDS_READ_CURVE_PI_OFF = 44909;
// Takes the name, the given value and the computed one. A spiral from a tangent to radius 500 over
// length 100 computes theta as (0 + 1/500) * 100 / 2 = 0.1 radian, about 5.73 degrees.
inline constexpr UINT IDS_READ_SIZE_DIFFERS = 44910;
inline constexpr UINT IDS_READ_SPIRAL_TYPE = 44920;
inline constexpr UINT IDS_READ_SPIRAL_NO_RADIUS = 44921;
// Covers two cases: a start, PI or end that has no plan position or coincides with its neighbour,
// and a computation that yields no point at either end of the spiral.
inline constexpr UINT IDS_READ_SPIRAL_NO_POINTS = 44922;
// Takes the larger of the distances by which the computed start and end miss the file's points; it
// is told, and does not refuse the spiral.
inline constexpr UINT IDS_READ_SPIRAL_END_OFF = 44923;
inline constexpr UINT IDS_READ_SPIRAL_TURNS_AGAINST = 44924;
inline constexpr UINT IDS_READ_LINE_NO_ENDS = 44930;
inline constexpr UINT IDS_READ_ELEMENT_REFUSED = 44940;
inline constexpr UINT IDS_READ_ELEMENT_TOLD = 44941;
inline constexpr UINT IDS_READ_ROAD_REFUSED = 44942;
inline constexpr UINT IDS_READ_TOLD = 44943;
inline constexpr UINT IDS_READ_VERTICAL_TOLD = 44944;
// Why a station has no point of the road.
inline constexpr UINT IDS_OFF_ROAD_BEYOND_END = 44950;
inline constexpr UINT IDS_OFF_ROAD_BEFORE_START = 44951;
inline constexpr UINT IDS_OFF_ROAD_ELEMENT = 44952;
inline constexpr UINT IDS_EQUATION_DECREASING = 44960;
inline constexpr UINT IDS_STATION_PAST_TURN = 44961;
