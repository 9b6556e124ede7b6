#pragma once
// The preview of a text-extraction rule on a sample value: the sample with the part the rule
// takes in red under a ruler of character positions ("sottostringa"), or the sample alone
// ("serie"), and the rule's result after "Result:". The host sets the sample (SetVal), the
// result, and asks for the repaint.

#include <QWidget>

class TImportManager;

class TPreviewFormatText : public QWidget {
    Q_OBJECT

public:
    enum TipoPreview { sottostringa = 0, serie = 1 };

    explicit TPreviewFormatText(QWidget* parent = nullptr);

    TipoPreview TipoAnteprima = sottostringa;
    // Not used by the control; the host keeps it here.
    TImportManager* ImportManager = nullptr;

    QString Caption() const { return m_caption; }
    // Stores the sample and widens the control to the sample followed by "Result:", plus 40.
    void SetVal(const QString& sample);
    QString Result;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintSottostringa(class QPainter& p);
    void PaintSerie(class QPainter& p);
    QString m_caption = QStringLiteral("Samples");
};
