#include "client/analysis/results/RunResultInbox.h"

#include <utility>

namespace Quarne {

CRunResultInbox::CRunResultInbox(Receiver receiver) : m_receiver(std::move(receiver))
{
    AddView(this);
}

CRunResultInbox::~CRunResultInbox()
{
    RemoveView(this);
}

void CRunResultInbox::OnUpdate(int hint)
{
    if (hint != HINT_TABLES || m_tables.empty())
        return;
    // Handed on before anyone else looks: the list is empty again, so the
    // document frees nothing that went.
    std::vector<CTable*> tables = std::exchange(m_tables, {});
    m_nSelTable = -1;
    if (m_receiver)
        m_receiver(std::move(tables));
}

}  // namespace Quarne
