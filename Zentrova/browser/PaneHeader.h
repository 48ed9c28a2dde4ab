#pragma once
/// A pane's title over its subtitle: the title in the large-title font, bold; 4 pixels below it
/// the subtitle in the secondary colour, wrapped to at most three lines (the third cut with an
/// ellipsis). It takes the full width it is given, text at the left. Holds only what it shows.
///
/// Widgets, by object name: "paneTitle" and "paneSubtitle" (ElidedLabel).
///
/// Example: layout->addWidget(new PaneHeader(u"Agent & Settings"_s, subtitle));

#include <QString>
#include <QWidget>

class ElidedLabel;

class PaneHeader final : public QWidget
{
    Q_OBJECT
public:
    PaneHeader(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
};
