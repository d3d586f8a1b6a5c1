// The settings dialog's categories and rows, by the resource number of
// their labels, shared by the files that make up the dialog.
#pragma once

#include "core/CString.h"

namespace settingsdlg {

constexpr UINT CAT_DISPLAY = 28872, CAT_INTERFACE = 28891, CAT_POINTS = 28923, CAT_LABELS = 28972,
               CAT_UNITS = 15633, CAT_MEASURING = 28910, CAT_GNSS = 28918, CAT_STAKING = 28929,
               CAT_STATIONING = 28952, CAT_GENERAL = 28907;

// Rows by their label.
enum : UINT {
    ROW_MAP_COLOUR = 28880,
    ROW_ORIENTED = 15321,
    ROW_VIEW_RES = 28886,
    ROW_LARGE_FONT = 28887,
    ROW_SCALE_BAR = 28890,
    ROW_POSITION_PICK = 28846,
    ROW_EXTENDED_EDIT = 28896,
    ROW_MENU_SHORTCUTS = 28900,
    ROW_INST_CONTROLS = 28901,
    ROW_MAP_TOOLBAR = 28904,
    ROW_MARKERS = 28905,
    ROW_LINES = 28906,
    ROW_COORD_ORDER = 28965,
    ROW_ALPHA_IDS = 28924,
    ROW_ID_MIN = 28925,
    ROW_ID_MAX = 28926,
    ROW_PREFIX_CODE = 28927,
    ROW_PROMPT_DESC = 28928,
    ROW_TIME_STAMP = 28964,
    ROW_LABEL_ID = 28973,
    ROW_LABEL_DESC = 28974,
    ROW_LABEL_ELEV = 28975,
    ROW_LABEL_LOD = 28976,
    ROW_HUD_FONT = 15289,
    ROW_MEASURE_MODE = 28911,
    ROW_QUICK_MEASURE = 28916,
    ROW_RECIPROCATE = 28917,
    ROW_LAST_SETUP = 15554,
    ROW_EP_RECORD = 28919,
    ROW_POZ_TAGGING = 29003,
    ROW_RAW_LOGGING = 29010,
    ROW_SKIP_MODEM = 28874,
    ROW_REF_SETUP = 15632,
    ROW_STATION_FORMAT = 28953,
    ROW_TANGENTIAL = 28957,
    ROW_DYNAMIC_HORZ = 15836,
    ROW_LANGUAGE = 28959,
    ROW_TOOL_TIPS = 28908,
    ROW_TRACE_LOG = 28909,
    ROW_LENGTH_FAMILY = 29002,
    ROW_LENGTH_UNIT = 28977,
    ROW_LENGTH_PREC = 28978,
    ROW_ANGLE_FAMILY = 28979,
    ROW_ANGLE_UNIT = 28980,
    ROW_ANGLE_PREC = 28981,
    ROW_DIRECTION = 28982,
    ROW_SCALE = 29000,
    ROW_CORRECTION = 29001,
    ROW_TOLERANCE = 28930,
    ROW_REF_MODE_TS = 28883,
    ROW_REF_MODE_GS = 28873,
    ROW_REF_PNT = 28937,
    ROW_REF_LINE1 = 29005,
    ROW_REF_LINE2 = 29006,
    ROW_COMPASS = 27918,
    ROW_ADD_TO_ID = 28939,
    ROW_TURN_3D = 28940,
    ROW_LINE_MODE = 28943,
    ROW_ROBOTIC = 28947,
    ROW_CUT_SLOPE = 28948,
    ROW_FILL_SLOPE = 28949,
    ROW_SURFACE = 28950,
    ROW_FADE = 15322,
    ROW_LAYOUT_DLG = 15325,
    ROW_RESULTS_DLG = 15323,
    ROW_STORE_STAKE = 15326,
    ROW_SHOW_STAKED = 15333,
    ROW_STAKE_LIST = 15336,
    ROW_NEXT_NEAREST = 15505,
};

// The point-entry mode of the reference rows: keypad, point list, point
// database and the map's point selection.
constexpr int kPointEntryMode = 312;
// The reference modes that read the reference point and the reference line.
constexpr int kRefModePoint = 4;
constexpr int kRefModeLine = 7;

}  // namespace settingsdlg
