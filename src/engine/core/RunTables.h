#pragma once
// The endpoint's table for a run: its current dataset, its current table opened first when
// a project load only set the endpoint up. Throws DataSetError when nothing can be opened.

class TImporter;

namespace plat {
class DataSet;
}

plat::DataSet* openedRunTable(TImporter& imp, int limit);
