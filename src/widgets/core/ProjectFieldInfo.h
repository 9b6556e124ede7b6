#pragma once
// The origin fields of a project as the rule texts ask for them: the origin endpoint's
// current dataset and the category of each of its fields.

#include "widgets/core/TDrawRules.h"

class ProjectLink;

namespace rules {

class ProjectFieldInfo : public RuleFieldInfo {
public:
    explicit ProjectFieldInfo(const ProjectLink& project)
        : m_project(project)
    {
    }
    bool hasOriginDataset() const override;
    int originFieldCategory(const QString& name) const override;

private:
    const ProjectLink& m_project;
};

} // namespace rules
