#pragma once
/// The import review sheet: the user reviews task bundles before they are imported. The main
/// window opens it, window-modal, while AppModel::importRequest holds a request, and clears the
/// request when it closes. It is 680 × 640: a header ("Import a Task" or "Import <n> Tasks" over
/// a two-line explanation), a scrolling column of one ImportItemCard per item, and a footer with
/// the switch "Turn imported tasks on" (on at first), Cancel (Escape) and the Import button
/// (Return).
///
/// The cards are built as they come near the view (the first few at once), so that thousands of
/// bundles open as fast as a few; an item's place waits at a card's usual height until then.
///
/// The sheet keeps its own copy of the request's items, made once, in which the cards' pickers
/// change the choices. The Import button reads "Import <n> Task(s)" for the n items that would
/// import a task, or "Import" when none would, and is disabled then and while an import runs.
/// With items set to replace, it first asks "Replace <n> existing task(s)?" in a window-modal
/// message box (Cancel keeps the sheet as it is; Replace goes on). The import is
/// AppModel::performImport with every item and the switch; when it ends the sheet closes,
/// whatever the outcome (the model reports it). Cancel closes the sheet at any time, also during
/// an import, which then still ends and reports through the model.
///
/// A sheet belongs to its window (the parent's window): it shows only while that window shows.
/// Opened while the window is hidden (a bundle opened after the main window was closed), it waits
/// for the window; when the window is hidden, it goes away with it without closing, so the request
/// and the choices stay; it comes back when the window is shown again.
///
/// Widgets, by object name: "importView" (the dialog), "importTitle", "importSubtitle"
/// (ElidedLabel), "importScroll" (QScrollArea) holding "importCards" with the cards ("importCard",
/// in item order),
/// "turnOn" (QCheckBox), "cancelImport" and "importButton" (QPushButton),
/// "replaceConfirmation" (QMessageBox, while shown) with "cancelReplace" and "confirmReplace".
///
/// Example (the main window's sheet for a request):
///     mainView->setImportSheet([&model](const ImportRequest &request, QWidget *parent) {
///         return new ImportView(model, request, parent);
///     });

#include "Zentrova/model/ImportRequest.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class AppModel;
class ImportItemCard;
class QCheckBox;
class QFutureWatcherBase;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class ImportView final : public QDialog
{
    Q_OBJECT
public:
    ImportView(AppModel &model, ImportRequest request, QWidget *parent = nullptr);

    const ImportRequest &request() const { return m_request; }
    /// The sheet's copy of the items, with the choices made in it.
    const QList<ImportItem> &items() const { return m_items; }
    /// The cards by item index; nullptr for an item whose card is not built yet.
    const QList<ImportItemCard *> &cards() const { return m_cards; }
    /// The card of the item at `index`, built now if it was not yet; nullptr for no such item.
    ImportItemCard *card(qsizetype index);

    /// Cards built when the sheet is made; the others are built as they come near the view.
    static constexpr qsizetype eagerCards = 8;
    /// The height kept for a card not built yet.
    static constexpr int estimatedCardHeight = 180;
    bool turnOn() const;
    /// An import started here has not ended yet.
    bool isImporting() const { return m_importing; }

    /// Closes the sheet; an import that is still running is no longer followed here.
    void done(int result) override;
    /// Showing waits while the sheet's window is hidden.
    void setVisible(bool visible) override;
    /// Whether the sheet waits to show with its window.
    bool isAwayWithWindow() const { return m_awayWithWindow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateImportButton();
    // Builds, after the layout has settled, the cards of the places in view or just below it.
    void scheduleVisibleCards();
    void buildVisibleCards();
    void importClicked();
    void startImport();

    AppModel &m_model;
    const ImportRequest m_request;
    QList<ImportItem> m_items;
    QList<ImportItemCard *> m_cards;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_visibleCardsScheduled = false;
    QCheckBox *m_turnOn;
    QPushButton *m_cancel;
    QPushButton *m_import;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QFutureWatcherBase> m_watcher;
    QPointer<QWidget> m_window;
    bool m_importing = false;
    bool m_awayWithWindow = false;
};
