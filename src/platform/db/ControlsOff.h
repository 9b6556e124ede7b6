#pragma once
// Disables the controls of datasets for a scope and enables them again on every exit, an
// exception included, so that long work notifies its views once at the end.

#include "platform/db/DataSet.h"

#include <initializer_list>
#include <vector>

namespace plat {

class ControlsOff {
public:
    // on false: nothing is disabled (for callers whose option decides).
    explicit ControlsOff(DataSet* ds, bool on = true)
        : ControlsOff({ on ? ds : nullptr })
    {
    }
    explicit ControlsOff(std::initializer_list<DataSet*> sets)
    {
        for (DataSet* ds : sets)
            if (ds) {
                ds->DisableControls();
                m_sets.push_back(ds);
            }
    }
    ~ControlsOff()
    {
        for (DataSet* ds : m_sets)
            ds->EnableControls();
    }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    std::vector<DataSet*> m_sets;
};

} // namespace plat
