/*
 * Builds a tile from a title, a picture and a button, in one of two layouts. Either creation
 * method replaces the earlier children and sets the file, the picture number and the picture area.
 * paintEvent() then draws that picture from the list's ImageList, and ClickButton() passes the
 * file to the list before calling the handler.
 */
#include "app/lib/TPanelProject.h"

#include "app/lib/TProjectList.h"
#include "platform/ui/LangText.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

// The list is used without a null check when painting and clicking, so it must be given and must
// outlive the tile.
TPanelProject::TPanelProject(TProjectList* list, QWidget* parent)
    : QFrame(parent)
    , m_list(list)
{
    setFrameShape(QFrame::StyledPanel);
    setObjectName(QStringLiteral("TPanelProject"));
}

void TPanelProject::CreateChild(const QString& file)
{
    // Allows repeated calls: the earlier children go first, and on the first call both pointers
    // are null, which delete accepts.
    delete m_button;
    delete m_title;
    m_file = file;
    m_picture = property("picture").isValid() ? property("picture").toInt() : -1;
    // The picture between the title and the button, inside the tile.
    m_pictureArea = QRect(5, 28, width() - 10, 155);
    m_title = new QLabel(QFileInfo(file).fileName(), this);
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setGeometry(5, 5, width() - 10, m_title->sizeHint().height());
    m_button = new QPushButton(plat::txt("TPanelProject_Avvia", "Avvia"), this);
    m_button->setObjectName(QStringLiteral("Avvia"));
    m_button->setGeometry(20, 190, 202, m_button->sizeHint().height());
    connect(m_button, &QPushButton::clicked, this, &TPanelProject::ClickButton);
}

// The size places the children but does not resize the tile itself.
void TPanelProject::CreateChildPNG(const QString& file, int size, int picture)
{
    delete m_button;
    delete m_title;
    m_file = file;
    m_picture = picture;
    m_title = new QLabel(this);
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    const QString name = QFileInfo(file).fileName();
    m_title->setText(QFontMetrics(f).elidedText(name, Qt::ElideMiddle, size - 4));
    m_title->setToolTip(name);
    m_title->setGeometry(2, 2, size - 4, m_title->sizeHint().height());
    m_button = new QPushButton(plat::txt("TPanelProject_Avvia", "Avvia"), this);
    m_button->setObjectName(QStringLiteral("Avvia"));
    const int bh = m_button->sizeHint().height();
    m_button->setGeometry(20, size - bh - 6, size - 40, bh);
    // The picture between the title and the button.
    const int top = m_title->geometry().bottom() + 4;
    // With size 160, a title 16 high and a button 24 high, the button starts at 130 and the area
    // at 21, leaving 105. In a tile too small for both, the height stops at 0 and no picture is
    // painted.
    m_pictureArea = QRect(20, top, size - 40, std::max(0, m_button->y() - 4 - top));
    connect(m_button, &QPushButton::clicked, this, &TPanelProject::ClickButton);
}

void TPanelProject::ClickButton()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, including an exception from the
    // handler.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Set before the callback, so that the handler can read which file was chosen.
    m_list->SelectedFile = m_file;
    if (OnClickButton)
        OnClickButton(m_button);
}

void TPanelProject::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture < 0 || m_picture >= m_list->ImageList.size() || m_pictureArea.isEmpty())
        return;
    const QPixmap& p = m_list->ImageList.at(m_picture);
    if (p.isNull())
        return;
    const QPixmap scaled
        = p.scaled(m_pictureArea.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    // Centres the picture in its area: one of 300 by 200 in 240 by 155 is scaled to 232 by 155 and
    // moved 4 pixels to the right.
    painter.drawPixmap(m_pictureArea.x() + (m_pictureArea.width() - scaled.width()) / 2,
        m_pictureArea.y() + (m_pictureArea.height() - scaled.height()) / 2, scaled);
}
