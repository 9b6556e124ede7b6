#pragma once
// Event types that several components share: a notification with its sender, and one that
// also carries a text (a field name, a line).

#include <QString>
#include <functional>

class QObject;

using TOnAfterClientLogin = std::function<void(QObject* Sender)>;
using TOnClickField = std::function<void(QObject* Sender, const QString& Campo)>;
