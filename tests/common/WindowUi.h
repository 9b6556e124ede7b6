#pragma once
// A test Ui that opens the real windows of some dialog names (registered on a QtUi) and
// scripts everything else (messages, questions, the other dialogs) as ScriptedUi does.
// Each real window is driven by the next queued driver, called with the window once its
// modal loop runs; a driver ends the window (click its buttons, reject it).
//
//   testsupport::ScopedWindowUi ui({ "TSelectDB_DLG" }, registerSelectionDialogs);
//   ui->drive([](QWidget* w) { ... QTest::mouseClick(...) ... });

#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/QtUi.h"

#include <QApplication>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace testsupport {

class WindowUi : public plat::ScriptedUi {
public:
    using Driver = std::function<void(QWidget*)>;

    plat::QtUi qt;
    QSet<QString> real;
    QStringList opened; // the real windows opened, in order

    WindowUi& drive(Driver d)
    {
        m_drivers.push_back(std::move(d));
        return *this;
    }
    bool allDriven() const { return m_drivers.empty(); }

    DialogResult runDialog(const QString& name, const QVariantMap& inputs = {}) override
    {
        if (!real.contains(name))
            return ScriptedUi::runDialog(name, inputs);
        opened << name;
        if (!m_drivers.empty()) {
            Driver d = std::move(m_drivers.front());
            m_drivers.pop_front();
            QTimer::singleShot(0, [d] {
                QWidget* w = QApplication::activeModalWidget();
                d(w);
            });
        }
        return qt.runDialog(name, inputs);
    }

private:
    std::deque<Driver> m_drivers;
};

class ScopedWindowUi {
public:
    ScopedWindowUi(const QStringList& realNames, const std::function<void(plat::QtUi&)>& registrar)
    {
        auto ui = std::make_unique<WindowUi>();
        registrar(ui->qt);
        for (const QString& n : realNames)
            ui->real.insert(n);
        m_ui = ui.get();
        m_previous = plat::Ui::install(std::move(ui));
    }
    ~ScopedWindowUi() { plat::Ui::install(std::move(m_previous)); }
    ScopedWindowUi(const ScopedWindowUi&) = delete;
    ScopedWindowUi& operator=(const ScopedWindowUi&) = delete;
    WindowUi* operator->() const { return m_ui; }
    WindowUi& operator*() const { return *m_ui; }

private:
    WindowUi* m_ui = nullptr;
    std::unique_ptr<plat::Ui> m_previous;
};

} // namespace testsupport
