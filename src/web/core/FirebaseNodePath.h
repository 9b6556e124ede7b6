#pragma once
// The path of a node of a Firebase realtime database, kept as its segments so that a value
// taken from a record always stays one segment: whatever characters it holds ("/", "#",
// "?", "%", spaces), it is percent-encoded on the wire and can never name another node.
//
// fromText reads a path written by a user or a configuration ("users/admins"): "/"
// separates segments there and empty pieces are dropped. Values that come from records
// must be added with append, never spliced into such a text first.
//
// The segments "." and ".." would be resolved as steps up or along the path by URL
// handling, and an empty segment would address the parent node, so encoded() refuses them.

#include <QByteArray>
#include <QString>
#include <QStringList>

class FirebaseNodePath {
public:
    FirebaseNodePath() = default;
    static FirebaseNodePath fromText(const QString& path);
    static FirebaseNodePath fromSegments(const QStringList& segments);

    FirebaseNodePath& append(const QString& segment);

    const QStringList& segments() const { return m_segments; }
    bool isRoot() const { return m_segments.isEmpty(); }
    // The segments joined with "/", as a user reads the path (no encoding).
    QString toText() const { return m_segments.join(QLatin1Char('/')); }

    // Whether every segment can be sent; `why` gets the reason when not.
    bool isValid(QString* why = nullptr) const;

    // "/seg1/seg2..." with each segment percent-encoded (RFC 3986: only letters, digits and
    // - . _ ~ stay as they are), followed by `suffix` (".json" for the database).
    // Throws FirebaseError (InvalidInput) for a segment that isValid refuses.
    QByteArray encoded(const QByteArray& suffix = {}) const;

    // One segment percent-encoded as above.
    static QByteArray encodeSegment(const QString& segment);

private:
    QStringList m_segments;
};
