#include "platform/widgets/ListDrag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QObject>
#include <QPointer>

namespace listdrag {

namespace {

const QString kFormat = QStringLiteral("application/x-calpurna-list-drag");

// The models a drag may name; a pointer that no longer names a live model reads as none.
QPointer<QObject>& lastModel()
{
    static QPointer<QObject> model;
    return model;
}

} // namespace

QMimeData* make(Role role, QObject* model)
{
    auto* mime = new QMimeData;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << int(role) << quintptr(model);
    mime->setData(kFormat, data);
    lastModel() = model;
    return mime;
}

Role read(const QMimeData* mime, QObject** model)
{
    if (!mime || !mime->hasFormat(kFormat))
        return Role::None;
    QDataStream in(mime->data(kFormat));
    int role = 0;
    quintptr ptr = 0;
    in >> role >> ptr;
    // Only the model of the drag made last in this program is trusted.
    QObject* live = lastModel().data();
    if (!live || quintptr(live) != ptr || role <= int(Role::None) || role > int(Role::TableField))
        return Role::None;
    if (model)
        *model = live;
    return Role(role);
}

} // namespace listdrag
