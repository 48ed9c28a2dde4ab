#include "updates/DockBadge.h"

DockBadge::DockBadge(QObject *parent)
    : QObject(parent)
{
}

DockBadge &DockBadge::shared()
{
    // Lives as long as the process, like the dock tile it stands for.
    static DockBadge *const badge = new DockBadge;
    return *badge;
}

std::optional<QString> DockBadge::label() const
{
    return m_label;
}

void DockBadge::setLabel(const std::optional<QString> &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged(m_label);
}
