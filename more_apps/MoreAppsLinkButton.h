#pragma once
/// A plain, full-width button around a row's look (MoreAppsRow): a click anywhere on the row
/// opens its address through the workspace. For assistive technology the row is one link
/// element whose children are not read: its name is the spoken label, its description the hint.
///
/// Example:
///     new MoreAppsLinkButton(new MoreAppsRow(entry, language), *entry.linkURL(source, hosts),
///                            u"Opens Quillnest on orbex42.com"_s, entry.detail, workspace, parent);

#include <QAbstractButton>
#include <QUrl>

class MoreAppsWorkspace;

class MoreAppsLinkButton final : public QAbstractButton
{
    Q_OBJECT

public:
    /// Takes `look` as its only child.
    MoreAppsLinkButton(QWidget *look, const QUrl &address, const QString &label, const QString &hint,
                       MoreAppsWorkspace &workspace, QWidget *parent = nullptr);

    QUrl address() const { return m_address; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_address;
};
