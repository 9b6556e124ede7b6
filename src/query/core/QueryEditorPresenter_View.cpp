// What the query editor's view commands decide: clearing the text.

#include "query/core/QueryEditorPresenter.h"

#include "query/core/TQueryManagerQV.h"

void QueryEditorPresenter::ClearText()
{
    m_model.ChangeQueryText(false);
    // An example of the library is no longer in the editor: a later run must not rewrite it.
    UpdateTutorClick(false);
    StoredProcName.clear();
}
