// Message numbers of the import and export texts (resources/nvresources/exchange.rc).
#pragma once

#include "core/CString.h"

// Built-in ASCII format names; the same texts name two layouts of the
// coordinate import.
constexpr UINT kStrBuiltInFormatShort = 21405;
constexpr UINT kStrBuiltInFormatLong = 21403;
constexpr UINT kStrDefaultOutputFormat = 21328;
constexpr UINT kStrDelimComma = 21406;
constexpr UINT kStrDelimBlank = 21407;
constexpr UINT kStrAngleDecimal = 16061;
constexpr UINT kStrAngleDms = 23602;

// Checks of a format name and of an export specification.
constexpr UINT kStrFormatNameMissing = 16090;
constexpr UINT kStrFormatNameLong = 16091;
constexpr UINT kStrFormatNameChars = 16092;
constexpr UINT kStrFormatNameUsed = 16093;
constexpr UINT kStrBadPrecision = 16094;
constexpr UINT kStrBadDelimiter = 16095;
constexpr UINT kStrBadAngleFormat = 16096;
constexpr UINT kStrNoOutputFormat = 16097;
constexpr UINT kStrUnknownOutputFormat = 16098;

// The export run.
constexpr UINT kStrReadingRaw = 16099;
constexpr UINT kStrCollectingPoints = 16100;
constexpr UINT kStrWritingFile = 16101;
constexpr UINT kStrExportCancelled = 16102;
constexpr UINT kStrOutputNotCreated = 16103;
constexpr UINT kStrRawNotOpened = 16104;
constexpr UINT kStrExportResult = 16105;
constexpr UINT kStrAsciiExportTitle = 16055;
constexpr UINT kStrAsciiFileTitle = 16054;
