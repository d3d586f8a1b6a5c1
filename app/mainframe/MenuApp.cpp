#include "app/mainframe/MenuApp.h"

CMenuApp::CMenuApp() = default;
CMenuApp::~CMenuApp() = default;
