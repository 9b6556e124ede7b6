/*
 * Shows the progress of a project update in a small tool window. UpdateWindow adapts TdlgUpdate to
 * the UpdateProgress interface, and installUpdateProgressWindow registers the factory that creates
 * it; the window lives as long as that object, unless its parent is destroyed first.
 */
#include "widgets/ui/TdlgUpdate.h"

#include "platform/ui/Lang.h"
#include "project/core/UpdateProgress.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

TdlgUpdate::TdlgUpdate(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TdlgUpdate"));
    setWindowTitle(plat::Lang::tr(
        QStringLiteral("TdlgUpdate.Caption"), QStringLiteral("Update project versione")));
    LInfo = new QLabel(this);
    LInfo->setObjectName(QStringLiteral("LInfo"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    auto* root = new QVBoxLayout(this);
    root->addWidget(LInfo);
    root->addWidget(ProgressBar1);
    resize(357, 60);
}

namespace {

class UpdateWindow : public UpdateProgress {
public:
    UpdateWindow()
        : m_window(new TdlgUpdate(QApplication::activeWindow()))
    {
        // Closing the window merely hides it, so later steps still find it and the destructor
        // frees it.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        // Lets the window appear before the update occupies the thread.
        QCoreApplication::processEvents();
    }
    ~UpdateWindow() override { delete m_window.data(); }
    UpdateWindow(const UpdateWindow&) = delete;
    UpdateWindow& operator=(const UpdateWindow&) = delete;

    void setMaximum(int maximum) override
    {
        if (m_window) {
            // In Qt a range of 0 to 0 shows a busy bar instead of a share done.
            m_window->ProgressBar1->setRange(0, maximum);
            m_window->ProgressBar1->setValue(0);
        }
    }
    void step() override
    {
        // QProgressBar ignores values beyond its maximum: with 3 phases a fourth step leaves it at
        // 3.
        if (m_window)
            m_window->ProgressBar1->setValue(m_window->ProgressBar1->value() + 1);
    }
    void setInfo(const QString& text) override
    {
        if (m_window)
            m_window->LInfo->setText(text);
    }

private:
    QPointer<TdlgUpdate> m_window;
};

} // namespace

void installUpdateProgressWindow()
{
    UpdateProgress::factory() = [] { return std::make_unique<UpdateWindow>(); };
}
