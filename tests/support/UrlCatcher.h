// Receives the addresses the desktop would open, so that no browser starts.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class CUrlCatcher : public QObject
{
    Q_OBJECT

public:
    CUrlCatcher();
    ~CUrlCatcher() override;

    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};
