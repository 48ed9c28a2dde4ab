/*
 * Builds one row from a path: the text, a tool button driven by a QAction, and a stretch that
 * takes the spare width. All of it is set up in the constructor and nothing is refreshed later, so
 * a change on disk shows only in a newly built row. The action carries the enabled state and the
 * trigger, so callers and tests can work through it without touching the button.
 */
#include "Zentrova/detail/PathLine.h"

#include "menu_baseline/Titles.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

PathLine::PathLine(AppModel &model, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_text(new SelectableText(path, this))
    , m_showInFinder(new QAction(Titles::literal(u"Show in Finder"_s), this))
{
    setObjectName(u"pathLine"_s);
    m_text->setObjectName(u"pathText"_s);
    m_text->setMaximumLines(2);
    m_text->setElide(SelectableText::Elide::Middle);
    m_text->setFont(DetailParts::monospaced(TextStyle::Callout, m_text->font()));

    m_showInFinder->setObjectName(u"showInFinder"_s);
    m_showInFinder->setToolTip(u"Show in Finder"_s);
    Symbols::apply(m_showInFinder, u"arrow.up.forward.square"_s);
    // Asked once, when the line is built: the detail is rebuilt whenever the model changes.
    m_showInFinder->setEnabled(QFileInfo::exists(path));
    // The lambda keeps its own copy of the path but only a reference to the model, so destroying
    // the row ends the connection while destroying the model does not.
    connect(m_showInFinder, &QAction::triggered, this, [&model, path] { model.reveal(path); });

    auto *button = new QToolButton(this);
    button->setObjectName(u"showInFinderButton"_s);
    button->setDefaultAction(m_showInFinder);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setAccessibleName(u"Show "_s + lastComponent(path) + u" in Finder"_s);
    button->setProperty(Symbols::property, Symbols::name(m_showInFinder));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_text);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

QString PathLine::lastComponent(const QString &path)
{
    QString trimmed = path;
    // Stopping at one character keeps "/" whole; "/logs//" loses both slashes at its end and
    // becomes "/logs", which then yields "logs".
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    // Without the size test "/" would give an empty name, because nothing follows its slash. An
    // empty path has no slash and comes back empty.
    if (slash < 0 || trimmed.size() == 1)
        return trimmed;
    return trimmed.mid(slash + 1);
}
