#pragma once
/// The update bar itself: one line across the top of a window saying which release is available,
/// with the buttons What's New, Skip This Version, Later and Install (or Restart to Update), and a
/// popover with the release notes as plain text. It draws UpdateBanner::offer() and changes nothing
/// but its own popover: every button reports through UpdateBanner::choose or opens the release
/// notes address. UpdateBannerHost makes a new one, popover closed, for every window it attaches to.
///
/// Widgets and commands, by object name: the bar "UpdateBanner" (accessible name "Update
/// available"); "icon" (symbol "arrow.down.circle"); "title" holding "titleText" and
/// "subtitleText"; the buttons "whatsNew", "skip", "later", "install", each pressed by its QAction
/// "whatsNewAction", "skipAction", "laterAction", "installAction" (Control-Option-Command with N,
/// S, L, I: Qt::META | Qt::ALT | Qt::CTRL, as Qt maps those keys on macOS). The popover
/// "UpdateBannerNotes" holds "notesHeading", "notesScroll" with "notesText", and the buttons
/// "openReleaseNotes", "closeNotes" (action "closeNotesAction", Escape) and "installFromNotes"
/// (action "installFromNotesAction", Return).
///
/// Only http and https release-notes addresses are opened: the address comes from the update feed,
/// and any other scheme could hand a local file or program to the desktop's opener.
///
/// Example: auto *bar = new UpdateBannerView(UpdateBanner::shared(), window);

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QUrl;
class UpdateBanner;

class UpdateBannerView final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBannerView(UpdateBanner &banner, QWidget *parent = nullptr);
    UpdateBannerView(const UpdateBannerView &) = delete;
    UpdateBannerView &operator=(const UpdateBannerView &) = delete;

    /// The release-notes popover is open.
    bool showsNotes() const;
    /// The open popover, or nullptr.
    QWidget *notesPopover() const;

    /// Opens `address` in the user's default application when it is an http or https address;
    /// returns whether it was handed on.
    static bool openNotesAddress(const QUrl &address);

    /// The bar takes the width its window offers and never asks for more: a window is not widened
    /// for it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Title;

    void refresh();
    void pressWhatsNew();
    void openNotes();
    void closeNotes();
    QAction *addCommand(const char *name, int key, QPushButton *button);

    UpdateBanner &m_banner;
    QLabel *m_icon = nullptr;
    Title *m_title = nullptr;
    QPushButton *m_whatsNew = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_install = nullptr;
    QAction *m_whatsNewAction = nullptr;
    QAction *m_skipAction = nullptr;
    QAction *m_laterAction = nullptr;
    QAction *m_installAction = nullptr;
    QPointer<QWidget> m_notes;
};
