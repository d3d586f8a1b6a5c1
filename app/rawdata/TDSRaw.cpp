#include "app/rawdata/TDSRaw.h"

CTDSRaw::CTDSRaw() = default;
CTDSRaw::~CTDSRaw() = default;
