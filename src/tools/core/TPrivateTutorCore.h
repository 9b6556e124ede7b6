#pragma once
// What the window "Esportazione tutor privato" does, without the window: the user's private
// SQL examples (PRIVATE.BIN, SqlLibraryTable's layout, made empty when missing) loaded and
// registered with local SQL under the name "FDMemTable2", filtered by category, driver and a
// search text into FDQuery1, and the examples shown exported into a new library file that
// another installation imports ("Importa da file query private..").
//
// The filter is one SELECT whose driver, category and search text are bound parameters; the
// search text is matched as it stands (quotes, "%" and "_" included) against the search keys
// and the description in the interface language, letters in either case. The export
// copies every field of the layout but ID, whose values start again from 1 in the file;
// PRIVATE.BIN itself is never written (except when it is made empty).

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace plat {
class LocalSql;
class MemTable;
} // namespace plat

class TPrivateTutorCore {
public:
    // "Mostra tutto": every category.
    static constexpr int AllCategories = 7;

    TPrivateTutorCore();
    ~TPrivateTutorCore();
    TPrivateTutorCore(const TPrivateTutorCore&) = delete;
    TPrivateTutorCore& operator=(const TPrivateTutorCore&) = delete;

    // The driver filter's choices, each once, "All" first.
    static QStringList drivers();

    // The filter: 1 to 6 one category (TIPO), 7 every one; a driver name or "All"; the search
    // text (empty: none); the description column of the interface language.
    int Category = AllCategories;
    QString DriverFilter = QStringLiteral("All");
    QString SearchText;
    QString DescriptionColumn = QStringLiteral("DESCRIZIONE");

    // The statement RefreshQuery runs and its parameters.
    QString querySql() const;
    QVariantMap queryParams() const;

    // Loads file (made empty with the full layout when missing) and runs the query. Throws
    // plat::FileError when the file cannot be made or read.
    void Load(const QString& file);
    // Runs the query again into FDQuery1 with the filter as it is now; an error passes on
    // and leaves FDQuery1 closed.
    void RefreshQuery();

    plat::MemTable& FDMemTable2() const { return *m_library; }
    // The rows shown: ID, DESCRIZIONE_CALC (the description in the interface language), the
    // layout's fields, GENERE ("P").
    plat::MemTable& FDQuery1() const { return *m_query; }

    // Writes the rows of FDQuery1 into file, a new library table (IDs from 1). progress, when
    // given, hears each row written (1-based) and the total. Returns the rows written. A
    // failure throws and leaves file as it was.
    int Export(const QString& file, const std::function<void(int, int)>& progress = {});

private:
    std::unique_ptr<plat::MemTable> m_library;
    std::unique_ptr<plat::MemTable> m_query;
    std::unique_ptr<plat::LocalSql> m_sql;
};
