#pragma once
// Takes the links the program would hand to the desktop (a web page, a mail, a file for its
// program) for the lifetime of a test instead of starting a browser or another program.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class DesktopLinks : public QObject {
    Q_OBJECT
public:
    DesktopLinks()
    {
        for (const char* scheme : { "http", "https", "file", "mailto" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopLinks() override
    {
        for (const char* scheme : { "http", "https", "file", "mailto" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};
