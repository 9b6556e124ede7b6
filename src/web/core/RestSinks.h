#pragma once
// Where the REST engine writes what it shows: a text sink stands for a memo or a label, a
// progress sink for a progress bar. The window binds its controls to them; tests and
// headless hosts keep the text in RestStringSink. All calls come on the main thread.

#include <QString>

class RestTextSink {
public:
    virtual ~RestTextSink() = default;
    virtual void setText(const QString& text) = 0;
    // As setText, for a text the caller gives up: a sink may free it as soon as it has its
    // own copy (a reply of hundreds of megabytes is then not held twice).
    virtual void takeText(QString&& text) { setText(text); }
    virtual void append(const QString& line) = 0;
    virtual QString text() const = 0;
};

// Keeps the text: lines appended are joined by "\n".
class RestStringSink : public RestTextSink {
public:
    void setText(const QString& text) override { m_text = text; }
    void append(const QString& line) override
    {
        m_text = m_text.isEmpty() ? line : m_text + u'\n' + line;
    }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

class RestProgressSink {
public:
    virtual ~RestProgressSink() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
};
