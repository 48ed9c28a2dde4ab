#pragma once
/// The notice bar under the main window's pane: the outcome of the last action. In one row,
/// 8 pixels apart and 10 pixels in from every side: an orange "exclamationmark.triangle.fill"
/// for an error or a green "checkmark.circle.fill" otherwise, the notice's text as written
/// (plain text, at most three lines, the third cut with an ellipsis), and at the right a
/// borderless Dismiss button showing "xmark", which calls the dismiss function it was given. For
/// accessibility the bar is one element named by the text.
///
/// Widgets and commands, by object name: "noticeIcon" (QLabel, its symbol in "symbol" and its
/// tint's name in "tint"), "noticeText" (ElidedLabel), "dismissNotice" (QToolButton, accessible
/// name "Dismiss") pressing the QAction "dismissNoticeAction".
///
/// Example:
///     auto *bar = new NoticeBar([&model] { model.setNotice(std::nullopt); }, parent);
///     bar->setNotice(Notice{u"Started “Backup”."_s, false});

#include "Zentrova/model/Notice.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;

class NoticeBar final : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeBar(std::function<void()> dismiss, QWidget *parent = nullptr);

    const Notice &notice() const { return m_notice; }
    void setNotice(const Notice &notice);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Notice m_notice;
    std::function<void()> m_dismiss;
    QLabel *m_icon;
    ElidedLabel *m_text;
};
