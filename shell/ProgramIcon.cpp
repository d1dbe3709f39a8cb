/*
 * Builds a program's icon from PNG files in the icons resource, one file per size, chosen by the
 * program.
 */
#include "ProgramIcon.h"

#include <QString>

static void InitProgramIconResources()
{
    // The static initializer runs once, so the resource is registered only on the first call.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

QIcon ProgramIcon(CSignApp::Program program)
{
    InitProgramIconResources();
    const QString name = program == CSignApp::Program::PrintFrontEnd ? QStringLiteral("tabrel-print")
                                                                     : QStringLiteral("tabrel");
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}
