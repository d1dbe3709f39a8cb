// The user's locale changed for the life of a test.
#pragma once

#include <QLocale>

// The user's locale for a test, the one before put back after it.
class CScopedLocale
{
public:
    explicit CScopedLocale(const QLocale& locale) : m_previous(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~CScopedLocale() { QLocale::setDefault(m_previous); }
    CScopedLocale(const CScopedLocale&) = delete;
    CScopedLocale& operator=(const CScopedLocale&) = delete;

private:
    QLocale m_previous;
};
