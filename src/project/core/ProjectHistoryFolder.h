#pragma once
// Where a project keeps its history: the project's folder, then "history", then the project
// name, which is the file name cut before its first "." (a file name that starts with "."
// keeps its whole name, so that its copies never land in "history" itself beside every other
// project's folder). The history copies (tools/core/THistoryQVBrenvale) and the rule files
// written when the rule list is cleared (ProjectEditor::SaveRegoleToFile) both live there.

#include <QString>

class ProjectHistoryFolder {
public:
    // The project name of a project file: "C:/dati/Vendite.2026.tsp" gives "Vendite". Empty
    // for an empty file name.
    static QString projectName(const QString& projectFile);
    // The history folder of a project file, without final separator; empty for an empty file
    // name. Nothing is created.
    static QString of(const QString& projectFile);
};
