#include "query/ui/TScrollBoxSQL.h"

#include "query/core/SchemaCanvas.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TTableFieldsDlg.h"

class TScrollBoxSQL::Canvas : public SchemaCanvas {
public:
    explicit Canvas(TScrollBoxSQL& box)
        : m_box(box)
    {
    }
    int width() const override { return m_box.viewport()->width(); }
    int height() const override { return m_box.viewport()->height(); }
    void AddWindow(TTableFieldsDlgCore& window) override
    {
        auto* w = new TTableFieldsDlg(window, m_box.widget());
        QObject::connect(w, &QObject::destroyed, &m_box, [this] { m_box.fitArea(); });
        w->show();
        m_box.fitArea();
    }
    void FitZoom(TTableFieldsDlgCore&) override { }
    void CreateRules() override
    {
        m_box.fitArea();
        if (m_box.widget())
            m_box.widget()->update();
    }
    void HideRules() override { }
    void DeleteLines() override
    {
        if (m_box.widget())
            m_box.widget()->update();
    }

private:
    TScrollBoxSQL& m_box;
};

TScrollBoxSQL::TScrollBoxSQL(QWidget* parent)
    : QScrollArea(parent)
    , m_canvas(std::make_unique<Canvas>(*this))
{
    setObjectName(QStringLiteral("TScrollBoxSQL"));
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("SchemaArea"));
    area->setAutoFillBackground(true);
    area->setBackgroundRole(QPalette::Base);
    setWidget(area);
    setWidgetResizable(false);
    area->resize(400, 300);
}

TScrollBoxSQL::~TScrollBoxSQL()
{
    setManager(nullptr);
    // The windows go while the area still stands (they tell it when they go).
    delete takeWidget();
}

void TScrollBoxSQL::setManager(TQueryManagerQV* manager)
{
    if (m_manager && m_manager->WindowSchema == m_canvas.get())
        m_manager->SetWindowSchema(nullptr);
    m_manager = manager;
    if (manager)
        manager->SetWindowSchema(m_canvas.get());
}

SchemaCanvas& TScrollBoxSQL::canvas() const
{
    return *m_canvas;
}

QList<TTableFieldsDlg*> TScrollBoxSQL::windows() const
{
    QList<TTableFieldsDlg*> out;
    if (!m_manager)
        return out;
    if (!widget())
        return out;
    const QList<TTableFieldsDlg*> all
        = widget()->findChildren<TTableFieldsDlg*>(Qt::FindDirectChildrenOnly);
    for (const auto& state : m_manager->GetFormTable())
        for (TTableFieldsDlg* w : all)
            if (w->state() == state.get())
                out << w;
    return out;
}

void TScrollBoxSQL::MostraInfoCampi(bool show)
{
    if (!m_manager)
        return;
    for (const auto& w : m_manager->GetFormTable())
        w->SetShowType(show ? stField : stNone);
}

void TScrollBoxSQL::fitArea()
{
    if (!widget())
        return;
    QRect used(0, 0, viewport()->width(), viewport()->height());
    for (const TTableFieldsDlg* w :
        widget()->findChildren<TTableFieldsDlg*>(Qt::FindDirectChildrenOnly))
        if (w->state())
            used = used.united(w->geometry().adjusted(0, 0, 20, 20));
    widget()->resize(used.size());
}
