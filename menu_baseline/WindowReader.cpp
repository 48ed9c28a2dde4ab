#include "WindowReader.h"

#include <QEvent>

WindowReader::WindowReader(Found found, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
    setFound(std::move(found));
}

void WindowReader::setFound(Found found)
{
    m_found = std::move(found);
    report();
}

bool WindowReader::event(QEvent *event)
{
    // The constructor's own parent is reported by setFound; later moves of the probe arrive as a
    // parent change. A move of one of its ancestors sends the probe nothing until its new window
    // shows it, so a show in another window than the last reported one counts as a move too.
    if (event->type() == QEvent::ParentChange)
        report();
    else if (event->type() == QEvent::Show && window() != m_reported)
        report();
    return QWidget::event(event);
}

void WindowReader::report()
{
    if (!parentWidget()) {
        m_reported = nullptr;
        return;
    }
    m_reported = window();
    if (m_found)
        m_found(window());
}
