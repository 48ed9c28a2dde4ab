#pragma once
/// The box at the top of the task editor's When section that fills the schedule from a typed
/// sentence: the sentence field with Propose and a busy indicator, the proposal card (summary,
/// values still to set, next runs, notes, where it was read, Dismiss and Use This Schedule), the
/// orange problem line, and the Put Back banner after a proposal was used. It shows the editor's
/// ScheduleDescriber and calls its operations; it changes nothing itself but the sentence.
///
/// The box mirrors the editor's When values: the editor hands its values in with setWhen on every
/// change, and stores what whenWritten carries (after Use This Schedule, Put Back and a reset).
/// The box also watches whether the model is usable (isUsable) and resets the describer, putting
/// back an untouched apply, when that turns false; so keep the box alive while the editor is open
/// (hide it rather than delete it). Commands are the named actions "propose", "dismissProposal",
/// "useSchedule" and "putBack". Proposal texts, notes and problems are shown as plain text.
///
/// Example:
///     auto *box = new DescribeScheduleBox(appModel, describer, /*isEdit=*/false, whenSection);
///     box->setWhen(currentWhen());
///     connect(box, &DescribeScheduleBox::whenWritten, this, &TaskEditor::storeWhen);
///     box->setVisible(DescribeScheduleBox::isUsable(appModel));

#include "Zentrova/editor/WhenFields.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QWidget>

class AppModel;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class ScheduleDescriber;

class DescribeScheduleBox final : public QWidget
{
    Q_OBJECT
public:
    /// A box over `describer` for an editor that edits an existing task (`isEdit`) or makes a new
    /// one. `model` must outlive the box; it is read for the usability test and for the clock,
    /// time zone and locale of the next runs.
    DescribeScheduleBox(AppModel &model, ScheduleDescriber &describer, bool isEdit, QWidget *parent = nullptr);

    /// Whether the box may use the language model now: the setting "describeAI" is on and the
    /// model is available. Read afresh on every call.
    static bool isUsable(const AppModel &model);

    /// The When values as the editor last handed them in or the box last wrote them.
    const WhenFields &when() const { return m_when; }
    /// Takes the editor's current When values (no signal).
    void setWhen(WhenFields when);

    /// One next run as the card writes it in `locale`: abbreviated weekday, abbreviated month,
    /// day, and the locale's short time ("Mon, Jan 6, 7:30 AM" in American English).
    static QString runText(const QDateTime &run, const QLocale &locale);

signals:
    /// The box wrote new When values; the editor stores each into its field.
    void whenWritten(const WhenFields &when);

private:
    void propose();
    void writeWhen(void (ScheduleDescriber::*operation)(WhenFields &));
    void usabilityMayHaveChanged();
    void showSentence();
    void showProposal();
    void showRest();

    AppModel &m_model;
    ScheduleDescriber &m_describer;
    const bool m_isEdit;
    WhenFields m_when;
    bool m_usable = false;

    QAction *m_proposeAction = nullptr;
    QAction *m_dismissAction = nullptr;
    QAction *m_useAction = nullptr;
    QAction *m_putBackAction = nullptr;
    QLineEdit *m_sentence = nullptr;
    QProgressBar *m_busy = nullptr;
    QFrame *m_card = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_missing = nullptr;
    QLabel *m_nextRuns = nullptr;
    QWidget *m_notes = nullptr;
    QVBoxLayout *m_notesLayout = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_problem = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
};
