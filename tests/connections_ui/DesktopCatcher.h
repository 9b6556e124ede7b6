#pragma once
// Takes the desktop's "open this file" requests (QDesktopServices::openUrl of file URLs) for
// the lifetime of a test instead of starting a program.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    DesktopCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};
