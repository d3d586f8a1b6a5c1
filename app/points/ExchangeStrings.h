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
constexpr UINT kStrFormatNameMissing = 16290;
constexpr UINT kStrFormatNameLong = 16291;
constexpr UINT kStrFormatNameChars = 16292;
constexpr UINT kStrFormatNameUsed = 16293;
constexpr UINT kStrBadPrecision = 16294;
constexpr UINT kStrBadDelimiter = 16295;
constexpr UINT kStrBadAngleFormat = 16296;
constexpr UINT kStrNoOutputFormat = 16297;
constexpr UINT kStrUnknownOutputFormat = 16298;

// The export run.
constexpr UINT kStrReadingRaw = 16299;
constexpr UINT kStrCollectingPoints = 16300;
constexpr UINT kStrWritingFile = 16301;
constexpr UINT kStrExportCancelled = 16302;
constexpr UINT kStrOutputNotCreated = 16303;
constexpr UINT kStrOutputNotCreatedBecause = 30411;
constexpr UINT kStrRawNotOpened = 16304;
constexpr UINT kStrExportResult = 16305;
constexpr UINT kStrExportResultOne = 37651;
constexpr UINT kStrOneWordColumns = 31441, kStrOneWordColumnsOne = 31442, kStrAndMorePoints = 31443;
constexpr UINT kStrColonDescriptions = 38160, kStrColonDescription = 38161;
constexpr UINT kStrListNamesNone = 38162, kStrListSeparator = 38163, kStrListNamesUnknown = 38164,
               kStrListNameUnknown = 38165;
constexpr UINT kStrAsciiExportTitle = 16055;
constexpr UINT kStrAsciiFileTitle = 16054;
constexpr UINT kStrFieldBookTitle = 22013;
