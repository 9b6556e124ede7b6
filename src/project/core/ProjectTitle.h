#pragma once
// The title of the main window for a project: the program's name, " - " and the project
// file's name without its folder. A project that has no file yet is "senza nome" (the
// translated text of IDS_IM9). Every place that changes the project's file (new, open, save,
// save as, a template) sets TImportManager::ApplicationTitle through this one function, so
// the title never names another file than the one a save would write.

#include <QString>

class ProjectTitle {
public:
    static QString programName() { return QStringLiteral("Calpurna"); }
    static QString of(const QString& projectFile);
};
