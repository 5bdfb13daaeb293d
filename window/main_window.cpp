#include "window/main_window.h"

#include "window/hyper_link.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QScreen>

namespace ostrane {

MainWindow::MainWindow(Services &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services), listFile_(services), changeRecord_(services, listFile_)
{
    // Nothing is read before the lock is taken (load() waits for it), but the controls need not
    // wait, nor the list file, which is read and walked once it is taken.
    if (!services_.programFolder().isEmpty())
        services_.beginLockingProgramFolder(listFile_.readAfterLock());
    listFile_.setBeforeReplacing([this](const QByteArray &bytes) { changeRecord_.recordListFileWrite(bytes); });
    guardAccessibility();
    createControls();
    connectHandlers();
    // Leaving the event loop by any road other than closing the window still stores everything.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::unload);
    qApp->installEventFilter(this);
    load();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectHandlers()
{
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::exit);
    connect(unlockButton, &QPushButton::clicked, this, &MainWindow::unlock);
    connect(addButton, &QPushButton::clicked, this, &MainWindow::addEntry);
    connect(deleteButton, &QPushButton::clicked, this, &MainWindow::deleteChosenEntry);
    connect(copyPasswordButton, &QPushButton::clicked, this, &MainWindow::copyChosenPassword);
    connect(entryList, &SortedListBox::entryChosen, this, &MainWindow::showChosenEntry);
    connect(optionsButton, &QPushButton::clicked, this, &MainWindow::openOptions);
    connect(savePasswordButton, &QPushButton::clicked, this, &MainWindow::saveMasterPassword);
    connect(maskToggleButton, &QPushButton::clicked, this, &MainWindow::toggleMasterPasswordMask);
    connect(maintenanceButton, &QPushButton::clicked, this, &MainWindow::toggleMaintenancePanel);
    connect(backupButton, &QPushButton::clicked, this, &MainWindow::backUpList);
    connect(restoreButton, &QPushButton::clicked, this, &MainWindow::restoreList);
    connect(supportLink, &HyperLink::activated, this, &MainWindow::openLink);
}

// The window opens centred on its screen; nothing else places it.
void MainWindow::showEvent(QShowEvent *event)
{
    if (!placed_ && screen()) {
        placed_ = true;
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

void MainWindow::openLink(const QUrl &url)
{
    if (!services_.openUrl(url)) {
        services_.showMessage(Message::information(
            tr("Email Support"),
            tr("No e-mail program could be started for this link. Please write to %1.").arg(kSupportAddress)));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (unload())
        event->accept();
    else
        event->ignore();
}

// While the login screen is up, Tab moves only between its password box and its button.
bool MainWindow::focusNextPrevChild(bool next)
{
    if (loginScreen->isVisible()) {
        (focusWidget() == loginPasswordBox ? static_cast<QWidget *>(unlockButton) : loginPasswordBox)
            ->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace ostrane
