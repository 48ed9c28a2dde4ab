#pragma once
/// The task editor sheet: a window-modal dialog in which the user makes a new task or edits one
/// of the program's own. It is built for one `EditorRequest` and fills its fields from the
/// request's task; its six sections (Name, When with the describe box, Do, Conditions, If it
/// fails, Advanced) edit `TaskEditorFields`, and a validation line under them shows the first
/// problem of the task the fields make, or what the task will do. "Create Task" (or "Save" when
/// the request replaces a job) is offered only for a task without problems and runs
/// `AppModel::saveTask`; a successful save closes the sheet, a failed one leaves it open as it
/// was (the model shows the error). "Cancel" and Escape close it without saving. It opens with
/// the keyboard focus in the name, its text selected, as a sheet's first field.
///
/// The main window opens one editor while `AppModel::editor` holds a request and clears the
/// request when the editor finishes: build it for the request, connect `finished` to clearing
/// `editor`, and `open()` it. A new request (a new identifier) replaces the open editor with a
/// fresh one; a cleared request closes it.
///
/// Commands are named actions: "saveTask", "cancelEditor", "chooseFolder", "choosePath" (the
/// chooser of the current action) and "chooseWorkingDirectory". Each control a test touches has
/// an object name (the field's name: "name", "trigger", "time", "weekday1" ... "weekday0",
/// "monthDay", "onceDate", "minutes", "folder", "idleMinutes", "action", "path", "arguments",
/// "command", "shortcut", "shortcutMenu", "needAC", "needNetwork", "needIdle", "conditionIdle",
/// "needHours", "hoursFrom", "hoursUntil", "retries", "retryMinutes", "workingDirectory",
/// "label"), and so do the notes and lines that come and go ("validationText", "agentHint",
/// "monthDayNote", "overnightNote", "executableWarning", ...). Typed paths, names and commands
/// are shown as plain text. The fields hold what the task runs exactly as it is saved; when it
/// holds characters that a field draws invisibly or that reorder its text (bidirectional
/// controls, zero-width characters, other controls), "invisibleWarning" under the Do fields names
/// their codes, and the validation line shows them as codes in place.
///
/// Example:
///     auto *editor = new TaskEditor(model, *model.editor(), mainWindow);
///     editor->setAttribute(Qt::WA_DeleteOnClose);
///     connect(editor, &QDialog::finished, &model, [&model] { model.setEditor(std::nullopt); });
///     editor->open();

#include "launchd/CommandResult.h"
#include "Zentrova/editor/TaskEditorFields.h"
#include "Zentrova/model/EditorRequest.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class AppModel;
class DescribeScheduleBox;
class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimeEdit;
class QToolButton;
class ScheduleDescriber;
class Stepper;

class TaskEditor final : public QDialog
{
    Q_OBJECT
public:
    /// An editor for `request` over `model`, which must outlive it. The fields are filled from the
    /// request's task at once; nothing else starts until the editor is shown.
    TaskEditor(AppModel &model, EditorRequest request, QWidget *parent = nullptr);
    ~TaskEditor() override;

    /// The request the editor was opened for; never changed.
    const EditorRequest &request() const { return m_request; }
    /// Whether the request replaces a job (an existing task is edited).
    bool isEdit() const { return m_request.replacing.has_value(); }

    const TaskEditorFields &fields() const { return m_fields; }
    /// The task the fields make now; validity is `TaskDefinition::problems`' to judge.
    TaskDefinition makeTask() const;

    /// A save is under way.
    bool isSaving() const { return m_saving; }
    /// Whether the fields differ from what the editor was opened with (Quit asks before it closes
    /// an editor with unsaved changes).
    bool hasUnsavedChanges() const { return m_fields != m_openedFields; }

    /// The names of the user's Shortcuts, sorted; empty until a listing succeeded.
    const QStringList &shortcuts() const { return m_shortcuts; }
    /// The program that lists the Shortcuts ("/usr/bin/shortcuts" at first); tests point it
    /// elsewhere before the Shortcut fields are shown.
    void setShortcutsProgram(QString program) { m_shortcutsProgram = std::move(program); }

    /// The names a listing gave: nothing unless the status is 0; otherwise the output's lines
    /// (split at line feeds only, nothing trimmed) that are not empty, in the order of their
    /// characters' code points, duplicates kept.
    static QStringList shortcutNames(const CommandResult &result);

    /// How long the listing may run.
    static constexpr double shortcutsTimeLimitSeconds = 20;

signals:
    /// A listing of the Shortcuts has ended and its names (maybe none) are stored.
    void shortcutsLoaded();
    /// A save has ended; `saved` tells whether the task was saved.
    void saveFinished(bool saved);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildForm();
    QWidget *buildFooter();
    void buildNameSection(QFormLayout *form);
    void buildWhenSection(QFormLayout *form);
    void buildDoSection(QFormLayout *form);
    void buildConditionsSection(QFormLayout *form);
    void buildRetrySection(QFormLayout *form);
    void buildAdvancedSection(QFormLayout *form);

    // Stores a change the user made and shows the fields again.
    template <typename Change>
    void edit(Change change);
    // Puts every field into its control and works out again what follows from them: which rows
    // show, the notes, the validation line and whether Save is offered.
    void showFields();
    void showValidation(const TaskDefinition &task);
    void firstShown();
    void scrollToRequested();
    void choose(QString TaskEditorFields::*field, bool files, bool folders, bool applicationsOnly);
    void loadShortcutsIfShown();
    void showShortcutMenu();
    void save();

    AppModel &m_model;
    const EditorRequest m_request;
    TaskEditorFields m_fields;
    TaskEditorFields m_openedFields;
    QStringList m_shortcuts;
    QString m_shortcutsProgram = QStringLiteral("/usr/bin/shortcuts");
    bool m_listingShortcuts = false;
    bool m_shortcutFieldsShown = false;
    bool m_saving = false;
    bool m_shown = false;
    ScheduleDescriber *m_describer = nullptr;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_conditionsSection = nullptr;
    DescribeScheduleBox *m_describeBox = nullptr;

    QFormLayout *m_whenForm = nullptr;
    QFormLayout *m_doForm = nullptr;
    QFormLayout *m_conditionsForm = nullptr;
    QFormLayout *m_retryForm = nullptr;

    QLineEdit *m_name = nullptr;
    QComboBox *m_trigger = nullptr;
    QWidget *m_weekdayRow = nullptr;
    QList<QToolButton *> m_weekdayChips;
    Stepper *m_monthDay = nullptr;
    QTimeEdit *m_time = nullptr;
    QLabel *m_monthDayNote = nullptr;
    QDateTimeEdit *m_onceDate = nullptr;
    QLabel *m_onceNote = nullptr;
    Stepper *m_minutes = nullptr;
    QLabel *m_minutesNote = nullptr;
    QLabel *m_atLoginNote = nullptr;
    QWidget *m_folderRow = nullptr;
    QLineEdit *m_folder = nullptr;
    QLabel *m_folderNote = nullptr;
    QLabel *m_wakeNote = nullptr;
    QLabel *m_networkNote = nullptr;
    Stepper *m_idleMinutes = nullptr;
    QLabel *m_manualNote = nullptr;
    QWidget *m_agentHint = nullptr;
    QLabel *m_agentHintText = nullptr;

    QComboBox *m_action = nullptr;
    QWidget *m_pathRow = nullptr;
    QLineEdit *m_path = nullptr;
    QLineEdit *m_arguments = nullptr;
    QWidget *m_executableWarning = nullptr;
    QPlainTextEdit *m_command = nullptr;
    QLabel *m_commandNote = nullptr;
    QWidget *m_invisibleWarning = nullptr;
    QLabel *m_invisibleWarningText = nullptr;
    QWidget *m_shortcutRow = nullptr;
    QLineEdit *m_shortcut = nullptr;
    QMenu *m_shortcutMenu = nullptr;

    QCheckBox *m_needAC = nullptr;
    QCheckBox *m_needNetwork = nullptr;
    QCheckBox *m_needIdle = nullptr;
    Stepper *m_conditionIdle = nullptr;
    QCheckBox *m_needHours = nullptr;
    QWidget *m_hoursRow = nullptr;
    QTimeEdit *m_hoursFrom = nullptr;
    QTimeEdit *m_hoursUntil = nullptr;
    QLabel *m_overnightNote = nullptr;

    Stepper *m_retries = nullptr;
    Stepper *m_retryMinutes = nullptr;
    QLabel *m_retryNote = nullptr;

    QLineEdit *m_workingDirectory = nullptr;
    QLineEdit *m_label = nullptr;

    QLabel *m_validationSymbol = nullptr;
    QLabel *m_validationText = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_chooseFolderAction = nullptr;
    QAction *m_choosePathAction = nullptr;
    QAction *m_chooseWorkingDirectoryAction = nullptr;
    QPushButton *m_saveButton = nullptr;
};
