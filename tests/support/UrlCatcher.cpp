/*
 * Routes the listed schemes' addresses to this object's Open slot while it lives, and gives them
 * back to the desktop when it goes.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

namespace {

constexpr const char* kSchemes[] = {"http", "https", "mailto", "file", "ftp", "javascript"};

} // namespace

CUrlCatcher::CUrlCatcher()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

CUrlCatcher::~CUrlCatcher()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
