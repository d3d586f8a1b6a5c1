// An application for the project data tests: the tools library's test
// application with a database engine of its own.
#pragma once

#include "../../nvtools/support/TestApp.h"
#include "nvdatabase/nvdatabase.h"

class ProjectTestApp : public TestApp {
public:
    Code4 code;
    int alphaNumeric = 1;  // SETTINGS/AlphaNumericIds
    Code4* GetCodebase() override { return &code; }
    int GetAlphaNumericID() override { return alphaNumeric; }
};
