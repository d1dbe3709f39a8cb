// The two programs' own pictures: the designer's and the print front end's,
// for their main windows, the About box and the desktop's menus.
#pragma once

#include "SignApp.h"

#include <QIcon>

// The program's picture at every size it is drawn at (16 to 256 pixels).
QIcon ProgramIcon(CSignApp::Program program);
