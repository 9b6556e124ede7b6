#pragma once
// TWbLabel: a label that is a link. A click opens the link kind's prefix and Link through the
// desktop's handler (never a shell); an empty Link opens the configured default site and
// keeps it. With Hover the underline goes and ActiveFontColor shows while the mouse is over
// it.

#include "web/core/WebLink.h"

#include <QColor>
#include <QLabel>

class TWbLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWbLabel(QWidget* parent = nullptr);
    TWbLabel(const QString& caption, const QString& link, TURLType type, QWidget* parent = nullptr);

    QString Link;
    TURLType LinkTyp = TURLType::lnHttp;
    QColor ActiveFontColor = Qt::gray;
    QColor NormalFontColor = Qt::blue;

    bool Hover() const { return m_hover; }
    void SetHover(bool hover);
    void SetLinkTyp(TURLType type) { LinkTyp = type; }

    // Opens the link; false when there is nothing to open or the handler cannot start.
    bool Execute();
    // The address Execute opens now (empty Link: the default site).
    QString target() const;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void setLook(bool underline, const QColor& colour);
    bool m_hover = false;
};
