// String numbers of the alignment and design-model texts (resources/
// nvresources/alignments.rc).
#pragma once

#include "core/wintypes.h"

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
inline constexpr UINT IDS_HUD_CROSS_SECTION = 27663;
inline constexpr UINT IDS_HUD_SECTION_SURFACE = 27710;
inline constexpr UINT IDS_HUD_CURVE = 27732;
inline constexpr UINT IDS_HUD_LINE = 27895;
inline constexpr UINT IDS_HUD_SPIRAL = 27949;
inline constexpr UINT IDS_HUD_GRADE_LINE = 28024;
inline constexpr UINT IDS_HUD_PVI = 28046;
inline constexpr UINT IDS_SOURCE_DATA_SEGMENT = 28071;
