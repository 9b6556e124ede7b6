#include "sql/core/TColorManager.h"

#include <QCoreApplication>

TColorManager::TColorManager(QObject* owner)
    : QObject(owner)
{
}

void TColorManager::ApplyStyle(bool dark, plat::TColor windowText)
{
    Dark = dark;
    StyleIdentifierAttriForeground = dark ? plat::clAqua : plat::clBlue;
    StyleSymbolAttributeForeground = plat::clRed;
    StyleStringAttriForeground = windowText;
}

TColorManager* TColorManager::Find()
{
    // Among the application object's children; an instance owned by a window is found by
    // the editor control, which looks through the windows too.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    return app->findChild<TColorManager*>(QStringLiteral("ColorManager1"));
}

TColorManager* TColorManager::Install(QObject* owner, bool dark, plat::TColor windowText)
{
    const QString name = QStringLiteral("ColorManager1");
    TColorManager* cm
        = owner ? owner->findChild<TColorManager*>(name, Qt::FindDirectChildrenOnly) : nullptr;
    if (!cm) {
        cm = new TColorManager(owner);
        cm->setObjectName(name);
    }
    cm->ApplyStyle(dark, windowText);
    return cm;
}
