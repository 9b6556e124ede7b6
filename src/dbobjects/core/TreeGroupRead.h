#pragma once
// What a group node of a database tree lists, read from its origin's inspector in one
// request, with the role and icon its children take. Role is the tree's role enum; it names
// the groups (StoredGroup, GeneratorGroup, KeyGroup, FieldsGroup, IndexesGroup,
// ConstraintsGroup, TriggerGroup) and their children (StoredProc, Generator, KeyField, Field,
// Index, Constraint, Trigger).

#include "dbobjects/core/TImportInfo.h"

#include <QStringList>

template <class Role> struct TreeGroupRead {
    bool ok = false; // the inspector answered
    QStringList list; // the children's captions
    QStringList keys; // of the fields: the key fields' names
    Role childRole = Role::Field;
    int image = 3;
};

// Whether a node of that role is a group read when opened.
template <class Role> bool isTreeGroup(Role r)
{
    switch (r) {
    case Role::FieldsGroup:
    case Role::TriggerGroup:
    case Role::ConstraintsGroup:
    case Role::IndexesGroup:
    case Role::KeyGroup:
    case Role::StoredGroup:
    case Role::GeneratorGroup:
        return true;
    default:
        return false;
    }
}

// Reads the group of that role of table (none for the stored procedures and sequences). A
// constraint is listed by its name where it has one (namedConstraints), else by its clause.
// False, with nothing read, when the role is no group.
template <class Role>
bool readTreeGroup(TImportInfo& info, Role group, const QString& table, bool namedConstraints,
    TreeGroupRead<Role>& out)
{
    switch (group) {
    case Role::StoredGroup:
        out.ok = info.GetStoredProc(out.list);
        out.childRole = Role::StoredProc;
        out.image = 11;
        return true;
    case Role::GeneratorGroup:
        out.ok = info.GetGenerator(out.list);
        out.childRole = Role::Generator;
        out.image = 13;
        return true;
    case Role::KeyGroup:
        out.ok = info.GetKeyFieldNames(table, out.list);
        for (QString& s : out.list)
            s += QStringLiteral("_PrimaryKey");
        out.childRole = Role::KeyField;
        out.image = 8;
        return true;
    case Role::FieldsGroup:
        out.ok = info.GetFullFieldNames(table, out.list, out.keys);
        return true;
    case Role::IndexesGroup:
        out.ok = info.GetIndexes(table, out.list);
        out.childRole = Role::Index;
        out.image = 12;
        return true;
    case Role::ConstraintsGroup:
        if (namedConstraints) {
            QStringList clauses, names;
            out.ok = info.GetConstraints(table, clauses, false, false, &names);
            for (int i = 0; i < clauses.size(); ++i)
                out.list << (i < names.size() && !names.at(i).isEmpty() ? names.at(i)
                                                                        : clauses.at(i));
        } else {
            out.ok = info.GetConstraints(table, out.list);
        }
        out.childRole = Role::Constraint;
        out.image = 12;
        return true;
    case Role::TriggerGroup:
        out.ok = info.GetTrigger(table, out.list);
        out.childRole = Role::Trigger;
        out.image = 10;
        return true;
    default:
        return false;
    }
}
