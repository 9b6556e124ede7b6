// The window of long work on the main thread (LongTask): a progress dialog with Cancel, shown
// once the work passes half a second, modal so that nothing else starts on data the work is
// still changing. Before it shows, the event loop runs without user input (paints, timers), so
// that a click cannot reach a window whose data is half made.

#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

namespace plat {

namespace {

// Events are let through at most this often: a slice of work between them stays short.
constexpr qint64 kPumpMs = 15;
constexpr int kShowAfterMs = 500;

class LongTaskWindow : public LongTask {
public:
    explicit LongTaskWindow(const QString& title)
        : m_title(title)
    {
        m_clock.start();
    }
    ~LongTaskWindow() override
    {
        if (m_dialog)
            delete m_dialog.data();
    }

    bool progress(qint64 done, qint64 total) override
    {
        const qint64 now = m_clock.elapsed();
        if (now - m_lastPump < kPumpMs)
            return !m_cancelled;
        m_lastPump = now;
        if (!m_dialog && now >= kShowAfterMs)
            show();
        if (m_dialog) {
            if (total > 0) {
                m_dialog->setMaximum(1000);
                m_dialog->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
            }
            m_dialog->setLabelText(done > 0 ? plat::txt("LongTask_Rows", "%1\n%2 righe")
                                                  .arg(m_title, QLocale().toString(done))
                                            : m_title);
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(kPumpMs));
            m_cancelled = m_cancelled || m_dialog->wasCanceled();
        } else {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(kPumpMs));
        }
        return !m_cancelled;
    }

private:
    void show()
    {
        m_dialog = new QProgressDialog(QApplication::activeWindow());
        m_dialog->setWindowTitle(m_title);
        m_dialog->setCancelButtonText(plat::txt("LongTask_Cancel", "Annulla"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setRange(0, 0);
        m_dialog->show();
    }

    QString m_title;
    QElapsedTimer m_clock;
    qint64 m_lastPump = -kPumpMs; // the first call lets the window paint what is there
    bool m_cancelled = false;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace

void installLongTaskWindow()
{
    LongTask::factory() = [](const QString& title) -> std::unique_ptr<LongTask> {
        // Work on another thread has no window to show and no event loop of the window's to run.
        if (!qApp || QThread::currentThread() != qApp->thread())
            return nullptr;
        return std::make_unique<LongTaskWindow>(title);
    };
}

} // namespace plat
