// The project's worker threads: RunThreads, made on first use.

#include "engine/core/RunThreads.h"
#include "project/core/TImportManager.h"

RunThreads& TImportManager::Threads()
{
    if (!m_threads)
        m_threads = new RunThreads(*this);
    return *m_threads;
}
