#pragma once

#include "runtime/services.h"
#include "store/change_record_file.h"
#include "store/list_file_store.h"

#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QSessionManager;

namespace ostrane {

class ColorFade;
class HyperLink;
class PictureBox;
class ScreenReaderNotice;
class SortedListBox;
class TextBox;

// The one window: a login screen over a list of entries with their input boxes and command
// buttons, an options panel and a maintenance panel. Each control is named for what it is;
// the handlers are grouped by concern in the main_window_*.cpp files.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Where the master password is kept between runs.
    static inline const SettingKey kMasterPasswordSetting{QStringLiteral("MyApp"), QStringLiteral("Controls"),
                                                          QStringLiteral("Njndox")};

    // Where "Email Support" writes to.
    static inline const QString kSupportAddress = QStringLiteral("support@ostrane.example");

    // The face and size of every caption without a font of its own, message boxes included.
    static QFont windowFont();

    // Creates the window with every control in its initial state and loads it.
    explicit MainWindow(Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The login screen.
    QFrame *loginScreen = nullptr;
    QLabel *loginPrompt = nullptr;
    TextBox *loginPasswordBox = nullptr;
    QPushButton *unlockButton = nullptr;
    TextBox *hiddenEncryptedBox = nullptr;
    QLabel *keyPicture = nullptr;

    // The maintenance panel.
    QFrame *maintenancePanel = nullptr;
    QPushButton *backupButton = nullptr;
    QPushButton *restoreButton = nullptr;

    ColorFade *colorFade = nullptr;

    // The options panel.
    QFrame *optionsPanel = nullptr;
    QLabel *masterPasswordLabel = nullptr;
    TextBox *masterPasswordBox = nullptr;
    QLabel *confirmPasswordLabel = nullptr;
    TextBox *confirmPasswordBox = nullptr;
    QPushButton *savePasswordButton = nullptr;
    QLabel *creditLabel = nullptr;
    HyperLink *supportLink = nullptr;
    QPushButton *maskToggleButton = nullptr;

    // The main area.
    SortedListBox *entryList = nullptr;
    TextBox *programHeader = nullptr;
    TextBox *userHeader = nullptr;
    TextBox *passwordHeader = nullptr;
    TextBox *programBox = nullptr;
    TextBox *userBox = nullptr;
    TextBox *passwordBox = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    PictureBox *padlockPicture = nullptr;
    QPushButton *optionsButton = nullptr;
    QPushButton *maintenanceButton = nullptr;
    QPushButton *exitButton = nullptr;
    TextBox *chosenPasswordHeader = nullptr;
    TextBox *chosenPasswordBox = nullptr;
    QPushButton *copyPasswordButton = nullptr;

    // Tells a screen reader what a command did.
    ScreenReaderNotice *notice = nullptr;

    // Whether the login screen still covers the window: until then nothing behind it exists for
    // assistive tools.
    bool isLocked() const;

    // Start-up and shut-down. unload() is false when the window stays open: a save failed and
    // the user chose to go back to it.
    void load();
    bool unload();
    void exit();

    // The lock screen.
    void unlock();

    // The entry commands.
    void addEntry();
    void deleteChosenEntry();
    void copyChosenPassword();
    void showChosenEntry();

    // The options panel.
    void openOptions();
    void saveMasterPassword();
    void toggleMasterPasswordMask();

    // The maintenance panel.
    void toggleMaintenancePanel();
    void backUpList();
    void restoreList();

    // Whether the window has been unloaded: its master password and list written back, or the
    // user chose to close without saving.
    bool isUnloaded() const { return unloaded_; }

    // Whether loading stopped before anything was read or could be written (another copy has the
    // list open, or the settings or the list file cannot be used); the user has been told, and
    // the program ends without showing the window.
    bool startRefused() const { return startRefused_; }

    // Whether the list or the master password differ from what is stored.
    bool hasUnsavedWork() const;

    // Stores everything for the desktop session's manager, which waits for the answer until this
    // returns; the window stays open.
    void saveForSession(QSessionManager &manager);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void createControls();
    LoadedList::Outcome readListFileIntoList();
    void recoverInterruptedSaves();
    void recoverRecordedChanges();
    void refuseToStart(const QString &why);
    // How a save of everything ended.
    enum class SaveEnd {
        Saved,         // stored, or nothing to store
        LeftAsTheyAre, // a save failed and the user chose to close without saving
        BackToWindow,  // a save failed and the user chose to go back to the window
        NotAsked,      // a save failed and nobody could be asked
    };
    // Asked when a save failed: the user's choice, or nothing when nobody may be asked now.
    using FailureQuestion = std::function<std::optional<SaveFailureChoice>(const QString &text)>;
    SaveEnd saveAll(const FailureQuestion &ask);
    void applyAppearance();
    static void guardAccessibility();
    void describeForScreenReaders();
    void announceUnlocked();
    void describeMaskToggle();
    void openLink(const QUrl &url);
    void setStackingOrder();
    void setTabOrder();
    void connectHandlers();

    Services &services_;
    ListFileStore listFile_;
    // Every change of this run, beside the list file until it is stored.
    ChangeRecordFile changeRecord_;
    bool unloaded_ = false;
    bool unloading_ = false;
    bool sessionEnding_ = false; // the session manager told the program to end
    bool startRefused_ = false;
    bool placed_ = false;
    // What the list file and the settings hold, as last read or written. The list's entry lines
    // share their storage with this copy until the list changes.
    EntryLines savedEntries_;
    QString savedPassword_;
};

} // namespace ostrane
